// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/walk_guard.h"

#include <algorithm>
#include <cstdint>

namespace {

// A path up to this long is searched; a longer one is asked of the set first.
constexpr std::size_t kShortPath = 64;

} // namespace

void CWalkGuard::Reset() {
    m_setEntered.Clear();
    m_arrPath.clear();
}

bool CWalkGuard::MayEnterLink(const DirIdentity& target) {
    return Known(target) && !m_setEntered.Contains(target);
}

bool CWalkGuard::Enter(const DirIdentity& identity, bool throughLink) {
    if (throughLink) {
        // The link may have been changed since it was listed; the directory
        // actually opened is what counts.
        if (!Known(identity) || !m_setEntered.AddIfNew(identity)) {
            return false;
        }
    } else {
        // On a deep path, the set of every directory entered answers at
        // once for nearly all: one never entered is on no path.
        const bool surelyNew = m_arrPath.size() > kShortPath && !m_setEntered.Contains(identity);
        if (!surelyNew && !EntersByOwnName(identity, m_arrPath)) {
            return false;
        }
        if (Known(identity)) {
            m_setEntered.Add(identity);
        }
    }
    m_arrPath.push_back(identity);
    return true;
}

void CWalkGuard::Leave() {
    m_arrPath.pop_back();
}

bool CWalkGuard::EntersByOwnName(const DirIdentity& identity,
                                 const std::vector<DirIdentity>& path) {
    return !Known(identity) || std::find(path.begin(), path.end(), identity) == path.end();
}

namespace {

constexpr DirIdentity kEmpty{};
constexpr std::size_t kFirstSlots = 1024;

// Inode numbers are dense and devices few: mix both into every bit, so that
// the low bits that pick a slot are spread. The high half of a 128-bit file
// ID is folded in first, so that IDs that differ only there spread too.
std::size_t Mix(const DirIdentity& identity) {
    std::uint64_t x = identity.node ^ (identity.device * 0x9E3779B97F4A7C15ULL) ^
                      (NodeHigh(identity) * 0xC2B2AE3D27D4EB4FULL);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(x ^ (x >> 31));
}

} // namespace

void CWalkGuard::CIdentitySet::Clear() {
    std::vector<DirIdentity>().swap(m_arrList);
    m_bIndexed = false;
    std::vector<DirIdentity>().swap(m_arrSlots);
    m_nCount = 0;
    m_bHasZero = false;
}

std::size_t CWalkGuard::CIdentitySet::Find(const DirIdentity& identity) const {
    const std::size_t mask = m_arrSlots.size() - 1;
    std::size_t slot = Mix(identity) & mask;
    while (m_arrSlots[slot] != kEmpty && m_arrSlots[slot] != identity) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void CWalkGuard::CIdentitySet::Add(const DirIdentity& identity) {
    if (m_bIndexed) {
        Insert(identity);
    } else {
        m_arrList.push_back(identity);
    }
}

bool CWalkGuard::CIdentitySet::AddIfNew(const DirIdentity& identity) {
    Index();
    return Insert(identity);
}

bool CWalkGuard::CIdentitySet::Contains(const DirIdentity& identity) {
    Index();
    if (identity == kEmpty) {
        return m_bHasZero;
    }
    return !m_arrSlots.empty() && m_arrSlots[Find(identity)] == identity;
}

void CWalkGuard::CIdentitySet::Index() {
    if (m_bIndexed) {
        return;
    }
    for (const DirIdentity& identity : m_arrList) {
        Insert(identity);
    }
    std::vector<DirIdentity>().swap(m_arrList);
    m_bIndexed = true;
}

bool CWalkGuard::CIdentitySet::Insert(const DirIdentity& identity) {
    if (identity == kEmpty) {
        const bool added = !m_bHasZero;
        m_bHasZero = true;
        return added;
    }
    if (2 * (m_nCount + 1) > m_arrSlots.size()) {
        std::vector<DirIdentity> old(std::max(kFirstSlots, 2 * m_arrSlots.size()));
        old.swap(m_arrSlots);
        for (const DirIdentity& kept : old) {
            if (kept != kEmpty) {
                m_arrSlots[Find(kept)] = kept;
            }
        }
    }
    DirIdentity& slot = m_arrSlots[Find(identity)];
    if (slot == identity) {
        return false;
    }
    slot = identity;
    ++m_nCount;
    return true;
}
