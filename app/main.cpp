// The one application object; the framework starts it.
#include "app/zendrel_app.h"

namespace {

CZendrelApp theApp;

} // namespace
