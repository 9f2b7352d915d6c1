// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadAhead's reading and taking up: a directory opened from its nearest
// base, read, completed and its children queued; the walk's Take, Expand,
// Release and Free. The worker pool is in engine/read_workers.cpp.
#include "engine/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/fault_hook.h"
#include "engine/lock_soon.h"
#include "engine/path_separator.h"
#include "engine/walk_guard.h"

namespace {

// How many ancestors a read compares a directory with, to tell ahead of the
// walk that it is entered: beyond them the walk decides, as it enters it.
constexpr std::size_t kNearAncestors = 64;

// What a listing and the nodes made for it hold, roughly: the text, a view a
// string, and each child's path.
std::size_t BytesOf(const std::vector<std::u16string_view>& list) {
    std::size_t bytes = list.size() * sizeof(std::u16string_view);
    for (std::u16string_view entry : list) {
        bytes += (entry.size() + 1) * sizeof(char16_t);
    }
    return bytes;
}

// list's entries, copied into one block of their own, as views into it.
void Pack(const StringList& list, std::vector<std::u16string_view>& views,
          std::unique_ptr<char16_t[]>& text) {
    views.clear();
    text.reset();
    std::size_t units = 0;
    for (std::u16string_view entry : list) {
        units += entry.size() + 1;
    }
    if (units == 0) {
        return;
    }
    views.reserve(list.Count());
    text = std::make_unique_for_overwrite<char16_t[]>(units);
    char16_t* at = text.get();
    for (std::u16string_view entry : list) {
        if (!entry.empty()) {
            std::memcpy(at, entry.data(), entry.size() * sizeof(char16_t));
        }
        at[entry.size()] = u'\0';
        views.emplace_back(at, entry.size());
        at += entry.size() + 1;
    }
}

} // namespace

CReadAhead::Node& CReadAhead::Start() {
    return *m_pRoot;
}

std::u16string CReadAhead::PathOf(const Node& node) const {
    std::u16string path;
    AppendPath(node, nullptr, m_strStartPrefix, path);
    return path;
}

const std::u16string& CReadAhead::WalkPathOf(const Node& node) {
    // The deepest node of the chain that node lies below, or is; the chain
    // then follows node's path down from it.
    m_arrWalkBelow.clear();
    const Node* above = &node;
    for (; above != nullptr &&
           !(above->depth < m_arrWalkChain.size() && m_arrWalkChain[above->depth] == above);
         above = above->parent) {
        m_arrWalkBelow.push_back(above);
    }
    const std::size_t kept = above != nullptr ? above->depth + 1 : 0;
    m_arrWalkChain.resize(kept);
    m_arrWalkEnds.resize(kept);
    m_strWalkPath.resize(kept != 0 ? m_arrWalkEnds.back() : 0);
    for (auto below = m_arrWalkBelow.rbegin(); below != m_arrWalkBelow.rend(); ++below) {
        if ((*below)->parent == nullptr) {
            m_strWalkPath = m_strStartPrefix;
        } else {
            m_strWalkPath.append((*below)->name).push_back(kPathSeparator);
        }
        m_arrWalkChain.push_back(*below);
        m_arrWalkEnds.push_back(m_strWalkPath.size());
    }
    return m_strWalkPath;
}

DirListing& CReadAhead::Take(Node& node) {
    ReaderState& reader = *m_arrReaders.front();
    if (!m_bAlone && m_nReadsFinished.load(std::memory_order_relaxed) >= m_nNextWeighing) {
        AdjustWorkers();
    }
    for (;;) {
        const Node::State state = node.state.load(std::memory_order_acquire);
        if (state == Node::State::Done) {
            if (!node.shortage || node.readByWalk) {
                return node.listing;
            }
            // The worker that had it was short of descriptors or memory;
            // nobody else touches it now.
            {
                auto lock = LockSoon(m_mutex);
                reader.pBased = m_bases.Acquire(node);
            }
            ReadOnWalk(node);
            continue;
        }
        if (state == Node::State::Reading) {
            // Rather than wait for a worker, read what it would read next.
            if (Node* next = StopAsked() ? nullptr : ClaimNext(); next != nullptr) {
                ReadOnWalk(*next);
                continue;
            }
            auto lock = LockSoon(m_mutex);
            m_pAwaited = &node;
            m_cvDone.wait(lock, [&] {
                return node.state.load(std::memory_order_relaxed) != Node::State::Reading;
            });
            m_pAwaited = nullptr;
            continue;
        }
        bool claimed = false;
        {
            auto lock = LockSoon(m_mutex);
            const Node::State now = node.state.load(std::memory_order_relaxed);
            if (now == Node::State::Idle || now == Node::State::Queued) {
                m_queue.Claim(node);
                reader.pBased = m_bases.Acquire(node);
                claimed = true;
            }
        }
        if (claimed) {
            ReadOnWalk(node);
        }
    }
}

CReadAhead::Node* CReadAhead::ClaimNext() {
    auto lock = LockSoon(m_mutex);
    if (m_queue.Empty() || m_nUnconsumed.load(std::memory_order_relaxed) >= m_nBudget) {
        return nullptr;
    }
    Node* node = m_queue.PopEarliest();
    m_arrReaders.front()->pBased = m_bases.Acquire(*node);
    return node;
}

void CReadAhead::ReadOnWalk(Node& node) {
    node.readByWalk = true;
    ReaderState& reader = *m_arrReaders.front();
    std::size_t bytes = 0;
    for (;;) {
        try {
            bytes = Read(reader, node, true);
            break;
        } catch (const std::bad_alloc&) {
            reader.search.Close();
            {
                auto lock = LockSoon(m_mutex);
                CDirBases::EndUse(reader.pBased);
            }
            if (m_bAlone) {
                throw;
            }
        }
        GoAlone();
        auto lock = LockSoon(m_mutex);
        reader.pBased = m_bases.Acquire(node);
    }
    auto lock = LockSoon(m_mutex);
    CompleteRead(reader, node, bytes);
}

DirOpen CReadAhead::Open(ReaderState& reader, Node& node, bool walk) {
    for (;;) {
        const Node* based = reader.pBased;
        const bool fromBase = based != nullptr && based->base.IsOpen();
        reader.openPath.clear();
        AppendPath(node, fromBase ? based : nullptr, m_strStartPrefix, reader.openPath);
        reader.wholePath.clear();
        if (fromBase && CurrentFaultHook() != nullptr) {
            AppendPath(node, nullptr, m_strStartPrefix, reader.wholePath);
        }
        const DirOpen how = reader.search.OpenFrom(fromBase ? &based->base : nullptr,
                                                   reader.openPath, reader.wholePath);
        if (how != DirOpen::OutOfHandles) {
            return how;
        }
        auto lock = LockSoon(m_mutex);
        CDirBases::EndUse(reader.pBased);
        // Short of descriptors: keep fewer bases from now on, and free one
        // now, perhaps the very one this open came from (then it comes from
        // an ancestor further up, or by the whole path).
        m_bases.KeepFewer();
        bool again = m_bases.CloseShallowestUnused();
        if (!again && walk && m_nReading > 0) {
            // The workers' descriptors come back as their reads end.
            const std::size_t reading = m_nReading;
            m_bAwaitingAny = true;
            m_cvDone.wait(lock, [&] { return m_nReading < reading; });
            m_bAwaitingAny = false;
            again = true;
        }
        reader.pBased = m_bases.Acquire(node);
        if (!again) {
            return how;
        }
    }
}

std::size_t CReadAhead::Read(ReaderState& reader, Node& node, bool walk) {
    DirListing& listing = node.listing;
    listing.opened = false;
    listing.error.clear();
    listing.links.clear();
    listing.unreadableLinks.clear();
    node.shortage = false;
    node.keepBase = false;
    node.displacesBase = false;
    node.pReader = walk ? nullptr : &reader.frees;
    node.children.clear();
    node.expanded = false;
    const DirOpen how = Open(reader, node, walk);
    if (how != DirOpen::Opened) {
        listing.error = reader.search.ErrorText();
        node.shortage = how == DirOpen::OutOfHandles && !walk;
        listing.fileViews.clear();
        listing.dirViews.clear();
        listing.fileText.reset();
        listing.dirText.reset();
        return 0;
    }
    listing.opened = true;
    listing.identity = reader.search.Identity();
    listing.prefix.clear();
    if (m_bFullPath && walk) {
        listing.prefix = WalkPathOf(node);
    } else if (m_bFullPath) {
        AppendPath(node, nullptr, m_strStartPrefix, listing.prefix);
    }
    reader.scratchFiles.Clear();
    reader.scratchDirs.Clear();
    m_fnRead(reader.search, listing, reader.scratchFiles, reader.scratchDirs);
    Pack(reader.scratchFiles, listing.fileViews, listing.fileText);
    Pack(reader.scratchDirs, listing.dirViews, listing.dirText);

    if (m_bDescend && !node.throughLink && EnteredByOwnNameNearby(reader, node)) {
        MakeChildren(node, reader);
    }
    // Kept for the children's opens while there is room, the room taken
    // now; the children of a link, or of a directory deeper than a read
    // looks, are made only once the walk enters it, and open from its base
    // too.
    const bool wanted = node.expanded || (m_bDescend && !listing.dirViews.empty() &&
                                          (node.throughLink || node.depth > kNearAncestors));
    if (!wanted || !m_bases.TakePlace(node)) {
        reader.search.Close();
    }
    if (node.keepBase) {
        // Here, not in CompleteRead under the lock: keeping a base may
        // allocate (on Windows it holds the listing's subdirectories), and
        // a worker that runs out of memory leaves its directory to the walk.
        bool kept = false;
        try {
            kept = reader.search.KeepAsBase(reader.kept);
        } catch (const std::bad_alloc&) {
            m_bases.GiveBackPlace(node);
            throw;
        }
        if (!kept) {
            m_bases.GiveBackPlace(node);
        }
    }
    std::size_t bytes = BytesOf(listing.fileViews) + BytesOf(listing.dirViews);
    for (const std::unique_ptr<Node>& child : node.children) {
        bytes += sizeof(Node) + child->name.size() * sizeof(char16_t);
    }
    return bytes;
}

bool CReadAhead::EnteredByOwnNameNearby(ReaderState& reader, const Node& node) {
    reader.path.clear();
    const Node* above = node.parent;
    for (; above != nullptr && reader.path.size() < kNearAncestors; above = above->parent) {
        reader.path.push_back(above->listing.identity);
    }
    return above == nullptr && CWalkGuard::EntersByOwnName(node.listing.identity, reader.path);
}

void CReadAhead::CompleteRead(ReaderState& reader, Node& node, std::size_t bytes) {
    CDirBases::EndUse(reader.pBased);
    m_bases.Adopt(node, reader.kept);
    m_nUnconsumed.fetch_add(bytes - node.bytes, std::memory_order_relaxed);
    node.bytes = bytes;
    if (node.expanded) {
        QueueChildren(node);
    }
    node.state.store(Node::State::Done, std::memory_order_release);
    if (m_pAwaited == &node || m_bAwaitingAny) {
        m_cvDone.notify_all();
    }
}

void CReadAhead::MakeChildren(Node& node, ReaderState& maker) {
    const DirListing& listing = node.listing;
    std::vector<std::unique_ptr<Node>> children;
    children.reserve(listing.dirViews.size());
    for (std::size_t i = 0; i < listing.dirViews.size(); ++i) {
        auto child = std::make_unique<Node>();
        child->parent = &node;
        child->depth = node.depth + 1;
        child->index = i;
        child->pMaker = &maker.frees;
        child->throughLink = listing.LinkTargetOf(i) != nullptr;
        child->name = listing.dirViews[i].substr(listing.prefix.size());
        children.push_back(std::move(child));
    }
    node.children = std::move(children);
    node.expanded = true;
}

void CReadAhead::QueueChildren(Node& node, bool walkTakesFirst) {
    if (m_bStop || m_bAlone) {
        // The walk takes every node up itself.
        return;
    }
    const std::size_t queued = m_queue.Insert(node);
    if (queued == 0) {
        return;
    }
    // Workers held back by the budget would only go back to sleep.
    if (m_nUnconsumed.load(std::memory_order_relaxed) >= m_nBudget) {
        return;
    }
    // A chain of directories reached so would otherwise hand every level
    // from a worker to the walk and back.
    const std::size_t wanted = walkTakesFirst ? queued - 1 : queued;
    for (std::size_t i = 0; i < std::min(wanted, m_nIdle); ++i) {
        m_cvWork.notify_one();
    }
}

CReadAhead::Node* CReadAhead::Child(Node& node, std::size_t index) {
    return index < node.children.size() ? node.children[index].get() : nullptr;
}

std::size_t CReadAhead::ChildCount(const Node& node) {
    return node.children.size();
}

void CReadAhead::Expand(Node& node) {
    if (node.expanded || !m_bDescend) {
        return;
    }
    ReaderState& walk = *m_arrReaders.front();
    try {
        MakeChildren(node, walk);
    } catch (const std::bad_alloc&) {
        if (m_bAlone) {
            throw;
        }
        GoAlone();
        MakeChildren(node, walk);
    }
    auto lock = LockSoon(m_mutex);
    QueueChildren(node, true);
}

void CReadAhead::Release(Node& node) {
    // Workers that stopped at the budget are woken only once a quarter of it is
    // free again: waking them for every listing taken up cost the walk, the
    // one thread that every other waits for, more than anything it does.
    const std::size_t lowWater = m_nBudget / 4 * 3;
    const std::size_t before = m_nUnconsumed.fetch_sub(node.bytes, std::memory_order_relaxed);
    const bool wake = before >= lowWater && before - node.bytes < lowWater;
    node.bytes = 0;
    if (m_bAlone || !node.children.empty()) {
        // A node with children stays until the walk is done below it: it
        // keeps only what that needs, so that a deep path costs each level
        // its name, not its listing or its whole path.
        DirListing& listing = node.listing;
        std::vector<std::u16string_view>().swap(listing.fileViews);
        std::vector<std::u16string_view>().swap(listing.dirViews);
        listing.fileText.reset();
        listing.dirText.reset();
        std::u16string().swap(listing.prefix);
        std::vector<std::pair<std::u16string, std::string>>().swap(listing.unreadableLinks);
        if (m_bAlone) {
            return;
        }
    }
    // With workers, what is left of the listing goes with the node, which
    // a worker destroys.
    if (wake) {
        // Under the lock, so that a worker about to wait sees the new figure.
        auto lock = LockSoon(m_mutex);
        m_cvWork.notify_all();
    }
}

void CReadAhead::Free(Node& parent, std::size_t index) {
    std::unique_ptr<Node>& child = parent.children[index];
    if (!child) {
        return;
    }
    if (child->depth < m_arrWalkChain.size() && m_arrWalkChain[child->depth] == child.get()) {
        // What lies below it in the chain lies below it in the tree.
        m_arrWalkChain.resize(child->depth);
        m_arrWalkEnds.resize(child->depth);
    }
    const auto spent = [](const std::unique_ptr<Node>& below) { return below == nullptr; };
    // Nearly always the walk went through all of it: nothing below is left,
    // and nobody else can reach it.
    const Node::State state = child->state.load(std::memory_order_acquire);
    const bool settled = (state == Node::State::Done || state == Node::State::Idle) &&
                         !child->based.load(std::memory_order_acquire) &&
                         std::all_of(child->children.begin(), child->children.end(), spent);
    if (!settled) {
        // Closed once the lock is given back.
        CDirBase closing;
        {
            auto lock = LockSoon(m_mutex);
            Cancel(*child, lock);
            if (child->based.load(std::memory_order_relaxed)) {
                closing = m_bases.Drop(*child);
            }
        }
        // Usually only its base held it, and it is settled now.
        if (!std::all_of(child->children.begin(), child->children.end(), spent)) {
            DestroyTree(std::move(child));
            return;
        }
    }
    m_nUnconsumed.fetch_sub(child->bytes, std::memory_order_relaxed);
    if (m_bAlone) {
        child.reset();
        return;
    }
    // Each thread frees only what it allocated: the reader the listing,
    // then the maker the node and its prefix. The walk, which every thread
    // waits for, would otherwise give much of its time to the allocator,
    // waiting on the lock of the heap another thread allocates from, and
    // make the others wait on it (bench/README.md).
    ReaderState& walk = *m_arrReaders.front();
    FreeDeadNodes(walk.frees);
    Node* dead = child.release();
    if (dead->pReader != nullptr) {
        HandOver(*dead->pReader, dead->pReader->pDead, dead);
        return;
    }
    StripListing(*dead);
    ReturnToMaker(walk.frees, dead);
}

void CReadAhead::Cancel(Node& top, std::unique_lock<std::mutex>& lock) {
    // Node by node rather than a call a level, for a tree of any depth.
    std::vector<Node*> below;
    std::vector<Node*> pending = {&top};
    while (!pending.empty()) {
        Node& node = *pending.back();
        pending.pop_back();
        for (;;) {
            const Node::State state = node.state.load(std::memory_order_relaxed);
            if (state == Node::State::Queued) {
                m_queue.Withdraw(node);
            } else if (state == Node::State::Reading) {
                // A worker reads it: its node must stay until it is done.
                m_pAwaited = &node;
                m_cvDone.wait(lock, [&] {
                    return node.state.load(std::memory_order_relaxed) != Node::State::Reading;
                });
                m_pAwaited = nullptr;
                continue;
            }
            break;
        }
        for (const std::unique_ptr<Node>& child : node.children) {
            // Those the walk went through are freed already.
            if (child) {
                pending.push_back(child.get());
                below.push_back(child.get());
            }
        }
        m_nUnconsumed.fetch_sub(node.bytes, std::memory_order_relaxed);
        node.bytes = 0;
    }
    // Only now that nothing below is read any more do the bases go.
    for (Node* node : below) {
        m_bases.Drop(*node);
    }
}

void CReadAhead::FreeAllDeadNodes() {
    // No worker runs: every list is destroyed here, the listings first, as
    // they move a node to its maker's list.
    for (const std::unique_ptr<ReaderState>& reader : m_arrReaders) {
        for (Node* dead = reader->frees.pDead.exchange(nullptr, std::memory_order_acquire);
             dead != nullptr;) {
            Node* next = dead->pNextDead;
            delete dead;
            dead = next;
        }
    }
    for (const std::unique_ptr<ReaderState>& reader : m_arrReaders) {
        FreeDeadNodes(reader->frees);
    }
}
