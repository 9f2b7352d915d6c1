// The program's entry: the one application object, handed to the framework.
#include "app/framework/win_app.h"
#include "app/zendrel_app.h"

namespace {

CZendrelApp theApp;

} // namespace

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
