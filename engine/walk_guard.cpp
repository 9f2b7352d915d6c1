#include "engine/walk_guard.h"

#include <algorithm>

void CWalkGuard::Reset() {
    m_setEntered.clear();
    m_arrPath.clear();
}

bool CWalkGuard::MayEnterLink(const DirIdentity& target) const {
    return !m_setEntered.contains(target);
}

bool CWalkGuard::Enter(const DirIdentity& identity, bool throughLink) {
    if (throughLink) {
        // The link may have been changed since it was listed; the directory
        // actually opened is what counts.
        if (!m_setEntered.insert(identity).second) {
            return false;
        }
    } else {
        if (std::find(m_arrPath.begin(), m_arrPath.end(), identity) != m_arrPath.end()) {
            return false;
        }
        m_setEntered.insert(identity);
    }
    m_arrPath.push_back(identity);
    return true;
}

void CWalkGuard::Leave() {
    m_arrPath.pop_back();
}

std::size_t CWalkGuard::Hash::operator()(const DirIdentity& identity) const noexcept {
    // Inode numbers are dense within a device; spreading the device keeps two
    // file systems' inodes from colliding in the same buckets.
    return static_cast<std::size_t>(identity.node ^ (identity.device * 0x9E3779B97F4A7C15ULL));
}
