// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/dir_bases.h"

#include <algorithm>
#include <utility>

namespace {

// How many directories the walk keeps open as bases, at most, until the
// system first runs short; how many more for each read in flight once there
// are more of those, up to a ceiling that 256 reads in flight and their
// bases leave well inside the usual 1,024 descriptors; and how far below the
// nearest base a directory may be before it keeps one anyway, in place of
// the shallowest, so that a deep tree's opens stay short. More bases spare a
// network file system lookups, but the bases are searched one by one, which
// more of them made dearer for a local walk (bench/README.md): so they grow
// only with the reads in flight, which grow only where reads wait.
constexpr std::size_t kMostBases = 64;
constexpr std::size_t kBasesARead = 4;
constexpr std::size_t kMostBasesGrown = 512;
constexpr std::size_t kBaseDistance = 16;

} // namespace

CDirBases::CDirBases() : m_nMostBases(kMostBases) {
    m_arrKept.reserve(kMostBases);
    m_arrSpare.reserve(kMostBases);
}

KeptBase* CDirBases::Nearest(const ReadNode& from) {
    const ReadNode* above = &from;
    while (above != nullptr && above->pBase == nullptr) {
        above = above->parent;
    }
    return above != nullptr ? above->pBase : nullptr;
}

KeptBase* CDirBases::Pin(KeptBase* base, std::size_t count) {
    if (base != nullptr) {
        base->pins += count;
    }
    return base;
}

void CDirBases::Unpin(KeptBase*& pinned) {
    KeptBase* base = std::exchange(pinned, nullptr);
    if (base == nullptr || --base->pins != 0 || base->pNode != nullptr) {
        return;
    }
    const auto at = std::find(m_arrKept.begin(), m_arrKept.end(), base);
    Close(static_cast<std::size_t>(at - m_arrKept.begin()));
}

bool CDirBases::Promise(const ReadNode& node, bool& promised) {
    promised = m_arrKept.size() + m_nPromised < m_nMostBases;
    if (promised) {
        ++m_nPromised;
        return true;
    }
    // Past the bound, but the opens below would walk a long way from the
    // nearest base: it takes the place of the shallowest.
    return FarFromABase(node);
}

void CDirBases::Settle(bool promised) {
    if (promised) {
        --m_nPromised;
    }
}

KeptBase* CDirBases::Reserve() {
    if (m_arrSpare.empty()) {
        // Room for every place made, so that Drop, Adopt and Close never
        // allocate.
        m_arrSpare.reserve(m_arrMade.size() + 1);
        m_arrKept.reserve(m_arrMade.size() + 1);
        m_arrMade.push_back(std::make_unique<KeptBase>());
        return m_arrMade.back().get();
    }
    KeptBase* base = m_arrSpare.back();
    m_arrSpare.pop_back();
    return base;
}

void CDirBases::Drop(KeptBase*& reserved) {
    KeptBase* base = std::exchange(reserved, nullptr);
    if (base == nullptr) {
        return;
    }
    base->base.Close();
    m_arrSpare.push_back(base);
}

bool CDirBases::Adopt(ReadNode& node, KeptBase*& reserved, bool promised) {
    Settle(promised);
    // A place promised fits unless a shortage has lowered the bound since;
    // one far from any base displaces the shallowest when none is free.
    const bool fits = m_arrKept.size() + m_nPromised < m_nMostBases;
    if (!fits && (promised || !CloseShallowestUnpinned())) {
        Drop(reserved);
        return false;
    }
    KeptBase* base = std::exchange(reserved, nullptr);
    base->pNode = &node;
    base->depth = node.depth;
    base->pins = 0;
    node.pBase = base;
    m_arrKept.push_back(base);
    return true;
}

void CDirBases::Forget(ReadNode& node) {
    KeptBase* base = std::exchange(node.pBase, nullptr);
    if (base == nullptr) {
        return;
    }
    base->pNode = nullptr;
    if (base->pins == 0) {
        ++base->pins;
        Unpin(base);
    }
}

bool CDirBases::CloseShallowestUnpinned() {
    std::size_t shallowest = m_arrKept.size();
    for (std::size_t i = 0; i < m_arrKept.size(); ++i) {
        const KeptBase& kept = *m_arrKept[i];
        if (kept.pins == 0 &&
            (shallowest == m_arrKept.size() || kept.depth < m_arrKept[shallowest]->depth)) {
            shallowest = i;
        }
    }
    if (shallowest == m_arrKept.size()) {
        return false;
    }
    Close(shallowest);
    return true;
}

void CDirBases::Close(std::size_t at) {
    KeptBase* closing = m_arrKept[at];
    m_arrKept[at] = m_arrKept.back();
    m_arrKept.pop_back();
    if (closing->pNode != nullptr) {
        closing->pNode->pBase = nullptr;
    }
    closing->base.Close();
    closing->pins = 0;
    closing->pNode = nullptr;
    m_arrSpare.push_back(closing);
}

void CDirBases::KeepForReads(std::size_t reads) {
    if (!m_bRanShort) {
        m_nMostBases =
            std::max({m_nMostBases, kMostBases, std::min(kMostBasesGrown, kBasesARead * reads)});
    }
}

void CDirBases::KeepFewer() {
    m_bRanShort = true;
    m_nMostBases = std::max<std::size_t>(1, m_arrKept.size() / 2);
}

bool CDirBases::FarFromABase(const ReadNode& node) {
    const ReadNode* above = node.parent;
    for (std::size_t levels = 0; above != nullptr && levels < kBaseDistance; ++levels) {
        if (above->pBase != nullptr) {
            return false;
        }
        above = above->parent;
    }
    return above != nullptr;
}
