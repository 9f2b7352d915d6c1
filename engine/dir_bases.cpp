// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/dir_bases.h"

#include <algorithm>
#include <utility>

namespace {

// How many directories the walk keeps open as bases, at most, until the
// system first runs short; and how far below the nearest base a directory
// may be before it keeps one anyway, in place of the shallowest, so that a
// deep tree's opens stay short. More bases would spare a network file
// system lookups, but the bases are searched one by one under the lock,
// which more of them made dearer for a local walk (bench/README.md).
constexpr std::size_t kMostBases = 64;
constexpr std::size_t kBaseDistance = 16;

} // namespace

CDirBases::CDirBases() : m_nMostBases(kMostBases) {
    m_arrBased.reserve(2 * kMostBases);
}

ReadNode* CDirBases::Acquire(const ReadNode& node) {
    for (ReadNode* above = node.parent; above != nullptr; above = above->parent) {
        if (above->base.IsOpen()) {
            ++above->baseUsers;
            return above;
        }
    }
    return nullptr;
}

void CDirBases::EndUse(ReadNode*& from) {
    if (from != nullptr) {
        --from->baseUsers;
        from = nullptr;
    }
}

bool CDirBases::TakePlace(ReadNode& node) {
    if (m_nBases.fetch_add(1, std::memory_order_relaxed) <
        m_nMostBases.load(std::memory_order_relaxed)) {
        node.keepBase = true;
        return true;
    }
    if (FarFromABase(node)) {
        // Past the bound, but the opens below would walk a long way from
        // the nearest base: it takes the place of the shallowest.
        node.keepBase = true;
        node.displacesBase = true;
        return true;
    }
    m_nBases.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

void CDirBases::GiveBackPlace(ReadNode& node) {
    node.keepBase = false;
    node.displacesBase = false;
    m_nBases.fetch_sub(1, std::memory_order_relaxed);
}

void CDirBases::Adopt(ReadNode& node, CDirBase& kept) {
    if (node.displacesBase) {
        node.displacesBase = false;
        if (m_arrBased.size() == m_arrBased.capacity() || !CloseShallowestUnused()) {
            node.keepBase = false;
            m_nBases.fetch_sub(1, std::memory_order_relaxed);
            kept.Close();
        }
    }
    if (node.keepBase) {
        node.keepBase = false;
        // m_arrBased has room for the most bases there ever are.
        node.base = std::move(kept);
        m_arrBased.push_back(&node);
        node.based.store(true, std::memory_order_relaxed);
    }
}

CDirBase CDirBases::Drop(ReadNode& node) {
    CDirBase base = std::move(node.base);
    if (node.based.load(std::memory_order_relaxed)) {
        m_nBases.fetch_sub(1, std::memory_order_relaxed);
        const auto based = std::find(m_arrBased.begin(), m_arrBased.end(), &node);
        if (based != m_arrBased.end()) {
            *based = m_arrBased.back();
            m_arrBased.pop_back();
        }
        // Last, and released: the walk frees a node it sees unbased without
        // the lock (CReadAhead::Free), so everything done to the node here,
        // and by CloseShallowestUnused before, must come before that.
        node.based.store(false, std::memory_order_release);
    }
    return base;
}

bool CDirBases::CloseShallowestUnused() {
    ReadNode* shallowest = nullptr;
    for (ReadNode* node : m_arrBased) {
        if (node->baseUsers == 0 && (shallowest == nullptr || node->depth < shallowest->depth)) {
            shallowest = node;
        }
    }
    if (shallowest == nullptr) {
        return false;
    }
    Drop(*shallowest);
    return true;
}

void CDirBases::KeepFewer() {
    m_nMostBases.store(std::max<std::size_t>(1, m_nBases.load(std::memory_order_relaxed) / 2),
                       std::memory_order_relaxed);
}

bool CDirBases::FarFromABase(const ReadNode& node) {
    const ReadNode* above = node.parent;
    for (std::size_t levels = 0; above != nullptr && levels < kBaseDistance; ++levels) {
        if (above->based.load(std::memory_order_relaxed)) {
            return false;
        }
        above = above->parent;
    }
    return above != nullptr;
}
