// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadAhead's reading and taking up, all on the walk's thread but Fill: a
// directory read from its request, the completions taken up into the tree,
// the children made and their reads queued; the walk's Take, Expand, Release
// and Free. The worker pool is in engine/read_workers.cpp.
#include "engine/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "engine/fault_hook.h"
#include "engine/lock_soon.h"
#include "engine/path_separator.h"
#include "engine/walk_guard.h"

namespace {

// How long the walk waits for a completion before it sleeps.
constexpr std::chrono::microseconds kCompletionSpin(100);

// How many ancestors the walk compares a directory with, to tell as it takes
// up the directory's listing that it is entered: beyond them the walk
// decides as it enters it.
constexpr std::size_t kNearAncestors = 64;

// The request objects the walk holds count against the budget beyond this
// many bytes of them: on a large tree with small listings they would
// otherwise outweigh the listings, while the few a small tree holds never
// hold the workers back, nor so the count of workers.
constexpr std::size_t kRequestBytesFree = std::size_t{1} << 20;

// What a listing holds, roughly: the text and a view a string.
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

// Whether the listing holds blocks of its reader's beyond the prefix: its
// entries, and with all also its links and error.
bool HoldsBlocks(const DirListing& listing, bool all) {
    const bool entries = listing.fileText || listing.dirText || listing.fileViews.capacity() != 0 ||
                         listing.dirViews.capacity() != 0 ||
                         listing.unreadableLinks.capacity() != 0;
    return entries || (all && (listing.links.capacity() != 0 ||
                               listing.error.capacity() > std::string().capacity()));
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
    if (m_bAlone) {
        if (!node.read) {
            ReadOnWalk(node);
        }
        return node.pRead->listing;
    }
    for (;;) {
        // The completions are taken up as each directory is, read or not:
        // their children's reads are made only then.
        TakeUpAll(m_completions.TakeAll());
        // Weighed as soon as they are counted, also while the walk waits
        // here for a directory: growing the workers would otherwise wait
        // for the slowest read.
        if (m_nReadsFinished >= m_nNextWeighing) {
            AdjustWorkers();
        }
        std::size_t unqueued = 0;
        // A request the walk reads itself: the node's, which nobody reads
        // yet, or, rather than wait for a worker, the one a worker would
        // read next.
        ReadRequest* claimed = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
            if (!node.read || !m_arrPending.empty()) {
                lock = LockSoon(m_mutex);
            } else if (m_pSpent == nullptr || !lock.try_lock()) {
                // Only spent blocks to hand back: the lock only if nobody
                // holds it, as the walk, which every thread waits for, must
                // not wait for a worker for them.
                return node.pRead->listing;
            }
            unqueued = HandOver();
            // The walk has caught up with the reads: the budget, full of
            // directories further on, would leave it to read what comes
            // next itself, one by one. The workers read the earliest
            // regardless until it finds its directories read again.
            const bool caughtUp = !node.read && !m_completions.Any();
            if (caughtUp && !m_bCaughtUp && m_nIdle != 0) {
                m_bWakeWorkers = true;
            }
            m_bCaughtUp = caughtUp;
            if (!node.read && node.pRequest != nullptr && !m_completions.Any()) {
                ReadRequest& request = *node.pRequest;
                if (request.state == ReadRequest::State::Queued) {
                    m_queue.Withdraw(request);
                    claimed = &request;
                } else if (!StopAsked() && !m_queue.Empty() && !m_bReadsWait) {
                    // Not while reads wait on the file system: a read here
                    // would hold up the completions, and with them every
                    // read of their children, for as long as it waits.
                    claimed = m_queue.PopEarliest();
                } else if (!AwaitCompletion(lock)) {
                    m_bWalkWaits = true;
                    m_cvCompleted.wait(lock, [this] { return m_completions.Any(); });
                    m_bWalkWaits = false;
                }
            }
        }
        EndPending(unqueued);
        FreeLeftovers();
        if (claimed != nullptr) {
            Node& other = *claimed->pNode;
            other.pRequest = nullptr;
            GiveBackPlaces(*claimed);
            Recycle(*claimed);
            ReadOnWalk(other);
        } else if (!node.read && node.pRequest == nullptr) {
            ReadOnWalk(node);
        }
        if (node.read && m_arrPending.empty()) {
            return node.pRead->listing;
        }
    }
}

bool CReadAhead::AwaitCompletion(std::unique_lock<std::mutex>& lock) {
    // A read on a slow file system ends within a moment of the last more
    // often than not, and a sleep and a wake cost the walk, which every
    // read of the children waits for, more than that moment.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + kCompletionSpin;
    bool any = false;
    for (unsigned i = 1; !(any = m_completions.Any()); ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) {
            break;
        }
    }
    lock.lock();
    return any || m_completions.Any();
}

std::size_t CReadAhead::HandOver() {
    const std::size_t unqueued = InsertPending(false);
    m_nWorkersSeen = m_nWorkers;
    // Workers wait for work that the walk has not queued yet: the walk
    // queues what it has as soon as it has it, until they have some.
    m_bStarved = m_nIdle != 0 && m_queue.Empty();
    while (m_pSpent != nullptr) {
        ReadRequest& spent = *std::exchange(m_pSpent, m_pSpent->pNext);
        ReturnList& to = *spent.pFiller;
        ReadRequest*& list = to.bLeft ? m_pLeftovers : to.pFirst;
        spent.pNext = list;
        list = &spent;
    }
    return unqueued;
}

void CReadAhead::TakeUpAll(ReadRequest* completed) {
    if (completed == nullptr) {
        return;
    }
    std::size_t bytes = 0;
    while (completed != nullptr) {
        ReadRequest& request = *std::exchange(completed, completed->pNext);
        if (request.state == ReadRequest::State::Returned) {
            Recycle(request);
        } else {
            bytes += request.bytes;
            TakeUp(request);
        }
    }
    // Counted as the walk's before they leave the completions' count, so
    // that the workers never see the sum fall short.
    m_nHeldTold.store(std::max(m_nHeldTold.load(std::memory_order_relaxed), Held()),
                      std::memory_order_relaxed);
    m_completions.Taken(bytes);
}

void CReadAhead::FreeLeftovers() {
    // What was spent for workers that had left: rare, and freed here.
    while (m_pLeftovers != nullptr) {
        ReadRequest& left = *std::exchange(m_pLeftovers, m_pLeftovers->pNext);
        StripListing(left.listing, true);
        Recycle(left);
    }
}

void CReadAhead::ReadOnWalk(Node& node) {
    ReadRequest& request = Spare();
    for (;;) {
        KeptBase* from =
            node.parent != nullptr ? CDirBases::Pin(CDirBases::Nearest(*node.parent)) : nullptr;
        request.pNode = &node;
        request.pFor = &node;
        request.depth = node.depth;
        request.pFrom = from;
        request.pBase = from != nullptr ? &from->base : nullptr;
        request.path.clear();
        AppendPath(node, from != nullptr ? from->pNode : nullptr, m_strStartPrefix, request.path);
        request.wholePath.clear();
        if (from != nullptr && CurrentFaultHook() != nullptr) {
            AppendPath(node, nullptr, m_strStartPrefix, request.wholePath);
        }
        request.listing.prefix.clear();
        if (m_bFullPath) {
            request.listing.prefix = WalkPathOf(node);
        }
        request.prepareChildren =
            !m_bAlone && m_nWorkersSeen != 0 && !node.throughLink && !StopAsked();
        try {
            if (m_bDescend && m_bases.Promise(node, request.promised)) {
                request.pOwnBase = m_bases.Reserve();
            }
            Fill(request, *m_arrThreads.front());
        } catch (const std::bad_alloc&) {
            m_arrThreads.front()->search.Close();
            m_bases.Drop(request.pOwnBase);
            GiveBackPlaces(request);
            if (m_bAlone) {
                Recycle(request);
                throw;
            }
            GoAlone();
            continue;
        }
        if (!request.shortage) {
            break;
        }
        GiveBackPlaces(request);
        m_bases.Drop(request.pOwnBase);
        if (!FreeADescriptor()) {
            // Nothing can end this shortage: the directory is unreadable.
            request.shortage = false;
            break;
        }
    }
    TakeUp(request);
    QueuePending();
}

bool CReadAhead::FreeADescriptor() {
    // Short of descriptors: keep fewer bases from now on, and free one now,
    // perhaps the very one this open came from (then it comes from an
    // ancestor further up, or by the whole path).
    m_bases.KeepFewer();
    if (m_bases.CloseShallowestUnpinned()) {
        return true;
    }
    if (m_bAlone) {
        return false;
    }
    // Reads not begun pin the bases they would open from: the walk takes
    // them back and reads those directories itself as it comes to them.
    EndPending(0);
    ReadRequest* queued = nullptr;
    {
        auto lock = LockSoon(m_mutex);
        while (!m_queue.Empty()) {
            ReadRequest* request = m_queue.PopEarliest();
            request->pNext = queued;
            queued = request;
        }
        if (queued == nullptr) {
            if (m_nReading == 0 && !m_completions.Any()) {
                return false;
            }
            // The workers' descriptors come back as their reads end. A read
            // counted here may already be on the completion list and taken
            // up, so the walk waits for the count to fall, not only for a
            // completion, which may never come.
            const std::size_t reading = m_nReading;
            m_bWalkWaits = true;
            m_cvCompleted.wait(lock, [&] { return m_completions.Any() || m_nReading < reading; });
            m_bWalkWaits = false;
        }
    }
    while (queued != nullptr) {
        ReadRequest& request = *std::exchange(queued, queued->pNext);
        request.pNode->pRequest = nullptr;
        GiveBackPlaces(request);
        Recycle(request);
    }
    TakeUpAll(m_completions.TakeAll());
    QueuePending();
    return true;
}

void CReadAhead::Fill(ReadRequest& request, ReadThread& reader) const {
    DirListing& listing = request.listing;
    listing.opened = false;
    listing.error.clear();
    listing.links.clear();
    listing.unreadableLinks.clear();
    request.shortage = false;
    request.bytes = 0;
    const DirOpen how = reader.search.OpenFrom(request.pBase, request.path, request.wholePath);
    if (how != DirOpen::Opened) {
        listing.error = reader.search.ErrorText();
        request.shortage = how == DirOpen::OutOfHandles;
        listing.fileViews.clear();
        listing.dirViews.clear();
        listing.fileText.reset();
        listing.dirText.reset();
        return;
    }
    listing.opened = true;
    listing.identity = reader.search.Identity();
    reader.scratchFiles.Clear();
    reader.scratchDirs.Clear();
    m_fnRead(reader.search, listing, reader.scratchFiles, reader.scratchDirs);
    Pack(reader.scratchFiles, listing.fileViews, listing.fileText);
    Pack(reader.scratchDirs, listing.dirViews, listing.dirText);
    // Keeping a base may allocate (on Windows it holds the listing's
    // subdirectories): here, where running out of memory fails the request.
    if (request.pOwnBase == nullptr || listing.dirViews.empty() ||
        !reader.search.KeepAsBase(request.pOwnBase->base)) {
        reader.search.Close();
    }
    request.bytes = BytesOf(listing.fileViews) + BytesOf(listing.dirViews);
    if (m_bDescend && !listing.dirViews.empty()) {
        PrepareChildren(request, reader);
    }
}

void CReadAhead::PrepareChildren(ReadRequest& request, ReadThread& reader) const {
    // What the walk, the one thread every other waits for, would otherwise
    // do for each child as it takes this up.
    try {
        MakeChildBlock(request.listing, request.pFor, request.depth + 1, request.children,
                       request.childNames);
    } catch (const std::bad_alloc&) {
        request.children.reset();
        request.childNames.reset();
        return;
    }
    request.childCount = request.listing.dirViews.size();
    const std::span<Node> children(request.children.get(), request.childCount);
    request.bytes += ChildBlockBytes(children);
    if (!request.prepareChildren) {
        return;
    }
    // The children open from this directory when it was kept open (the walk
    // nearly always adopts it as their base), else from where it opened.
    const bool own = request.pOwnBase != nullptr && request.pOwnBase->base.IsOpen();
    KeptBase* const from = own ? request.pOwnBase : request.pFrom;
    const std::u16string_view below = own ? std::u16string_view() : request.path;
    const std::u16string_view whole = request.pFrom != nullptr ? request.wholePath : request.path;
    const bool hooked = from != nullptr && CurrentFaultHook() != nullptr;
    try {
        for (Node& child : children) {
            if (!child.throughLink) {
                AimChild(reader.requests.Take(), child, from, below, whole, hooked,
                         request.listing.prefix);
                ++request.childRequests;
            }
        }
    } catch (const std::bad_alloc&) {
        // The walk asks for them itself.
        for (Node& child : children) {
            if (child.pRequest != nullptr) {
                reader.requests.Put(*std::exchange(child.pRequest, nullptr));
            }
        }
        request.childRequests = 0;
    }
}

void CReadAhead::AimChild(ReadRequest& request, Node& child, KeptBase* from,
                          std::u16string_view below, std::u16string_view whole, bool hooked,
                          std::u16string_view prefix) const {
    request.pNode = &child;
    request.pFor = &child;
    request.depth = child.depth;
    child.pRequest = &request;
    request.pFrom = from;
    request.pBase = from != nullptr ? &from->base : nullptr;
    request.path.assign(below).append(child.name).push_back(kPathSeparator);
    request.wholePath.clear();
    if (hooked) {
        request.wholePath.assign(whole).append(child.name).push_back(kPathSeparator);
    }
    request.listing.prefix.clear();
    if (m_bFullPath) {
        request.listing.prefix.assign(prefix).append(child.name).push_back(kPathSeparator);
    }
    request.pOwnBase = nullptr;
    request.promised = false;
    request.prepareChildren = true;
    request.state = ReadRequest::State::Queued;
}

bool CReadAhead::EnteredByOwnNameNearby(const Node& node) {
    m_arrAncestors.clear();
    const Node* above = node.parent;
    for (; above != nullptr && m_arrAncestors.size() < kNearAncestors; above = above->parent) {
        m_arrAncestors.push_back(above->identity);
    }
    return above == nullptr && CWalkGuard::EntersByOwnName(node.identity, m_arrAncestors);
}

void CReadAhead::TakeUp(ReadRequest& request) {
    if (request.pFiller != nullptr) {
        ++m_nReadsFinished;
        if (request.timed) {
            m_nReadWallNs += request.wallNs;
            m_nReadCpuNs += request.cpuNs;
            ++m_nReadsTimed;
        }
    }
    Node* const pNode = request.pNode;
    if (pNode == nullptr || request.shortage) {
        // Orphaned: its node was freed while it was read. Short: the walk
        // reads the directory itself, and asks for no more workers than are
        // left (more would only run short too).
        GiveBackPlaces(request);
        m_bases.Drop(request.pOwnBase);
        DropChildren(request);
        if (pNode != nullptr) {
            pNode->pRequest = nullptr;
            m_nMostWorkers = std::min(m_nMostWorkers, m_nWorkersSeen);
        }
        SpendRead(request);
        return;
    }
    Node& node = *pNode;
    node.pRequest = nullptr;
    node.pRead = &request;
    node.read = true;
    const DirListing& listing = request.listing;
    node.identity = listing.identity;
    if (request.children != nullptr) {
        node.children = std::move(request.children);
        node.childNames = std::move(request.childNames);
        node.childCount = std::exchange(request.childCount, 0);
        node.expanded = true;
        node.blockFromRead = true;
    }
    const std::size_t prepared = std::exchange(request.childRequests, 0);
    const bool subdirs = m_bDescend && !listing.dirViews.empty();
    const bool readAhead = subdirs && !node.throughLink && EnteredByOwnNameNearby(node);
    // Kept for the children's opens; the children of a link, or of a
    // directory deeper than the walk looks up, are asked for only once the
    // walk enters it, and open from its base too.
    const bool kept = request.pOwnBase != nullptr && request.pOwnBase->base.IsOpen();
    bool adopted = false;
    if (kept && (readAhead || (subdirs && (node.throughLink || node.depth > kNearAncestors)))) {
        adopted = m_bases.Adopt(node, request.pOwnBase, request.promised);
    } else {
        m_bases.Settle(request.promised);
        m_bases.Drop(request.pOwnBase);
    }
    request.promised = false;
    std::size_t bytes = request.bytes;
    if (readAhead && !node.expanded) {
        // Its reader ran out of memory for them.
        try {
            MakeChildren(node);
            bytes += ChildBlockBytes(node.Children());
        } catch (const std::bad_alloc&) {
            // Expand makes them as the walk enters the directory, going on
            // alone first if it must.
            node.children.reset();
            node.childCount = 0;
            node.childNames.reset();
            node.expanded = false;
        }
    }
    node.bytes = bytes;
    m_nUnconsumed += bytes;
    node.requestBytes = sizeof(ReadRequest);
    m_nRequestBytes += sizeof(ReadRequest);
    if (readAhead && prepared != 0 && adopted == kept) {
        // As prepared: from the directory's own base, or from the one it
        // was opened from, which its read kept pinned until now.
        QueueChildren(node, adopted ? node.pBase : request.pFrom, prepared);
    } else if (readAhead && node.expanded) {
        RequestChildren(node);
    } else if (prepared != 0) {
        DropRequests(node.Children());
    }
    m_bases.Unpin(request.pFrom);
}

void CReadAhead::MakeChildren(Node& node) {
    MakeChildBlock(node.pRead->listing, &node, node.depth + 1, node.children, node.childNames);
    node.childCount = node.pRead->listing.dirViews.size();
    node.expanded = true;
}

void CReadAhead::RequestChildren(Node& node) {
    node.requested = true;
    if (m_bAlone || m_nWorkersSeen == 0 || StopAsked()) {
        // The walk takes every directory up itself.
        DropRequests(node.Children());
        return;
    }
    KeptBase* const from = CDirBases::Nearest(node);
    std::size_t count = 0;
    try {
        // Each child's path below the base it opens from, and its whole
        // path, from its parent's.
        m_strBelow.clear();
        AppendPath(node, from != nullptr ? from->pNode : nullptr, m_strStartPrefix, m_strBelow);
        const bool hooked = from != nullptr && CurrentFaultHook() != nullptr;
        m_strWhole.clear();
        if (hooked) {
            AppendPath(node, nullptr, m_strStartPrefix, m_strWhole);
        }
        for (Node& child : node.Children()) {
            if (!child.throughLink) {
                ReadRequest& request = child.pRequest != nullptr ? *child.pRequest : Spare();
                AimChild(request, child, from, m_strBelow, m_strWhole, hooked,
                         node.pRead->listing.prefix);
                ++count;
            }
        }
    } catch (const std::bad_alloc&) {
        // The walk reads them as it comes to them.
        DropRequests(node.Children());
        return;
    }
    QueueChildren(node, from, count);
}

void CReadAhead::QueueChildren(Node& node, KeptBase* from, std::size_t count) {
    node.requested = true;
    const std::size_t first = m_arrPending.size();
    try {
        m_arrPending.reserve(first + count);
        m_arrPendingEnds.reserve(m_arrPendingEnds.size() + 1);
    } catch (const std::bad_alloc&) {
        DropRequests(node.Children());
        return;
    }
    for (Node& child : node.Children()) {
        if (child.pRequest != nullptr) {
            m_arrPending.push_back(child.pRequest);
        }
    }
    CDirBases::Pin(from, m_arrPending.size() - first);
    node.requestBytes += (m_arrPending.size() - first) * sizeof(ReadRequest);
    m_nRequestBytes += (m_arrPending.size() - first) * sizeof(ReadRequest);
    // Places for their own bases, while there are any; the children of one
    // parent are all far from a base or none is.
    for (std::size_t i = first; i < m_arrPending.size(); ++i) {
        ReadRequest& request = *m_arrPending[i];
        if (!m_bDescend || !m_bases.Promise(*request.pNode, request.promised)) {
            break;
        }
        try {
            request.pOwnBase = m_bases.Reserve();
        } catch (const std::bad_alloc&) {
            m_bases.Settle(request.promised);
            request.promised = false;
            break;
        }
    }
    if (m_arrPending.size() != first) {
        m_arrPendingEnds.push_back(m_arrPending.size());
    }
}

void CReadAhead::DropRequests(std::span<Node> children) {
    for (Node& child : children) {
        if (child.pRequest != nullptr) {
            Recycle(*std::exchange(child.pRequest, nullptr));
        }
    }
}

void CReadAhead::DropChildren(ReadRequest& request) {
    request.childRequests = 0;
    if (request.children == nullptr) {
        return;
    }
    // The nodes go with the block; none was ever the walk's.
    DropRequests({request.children.get(), request.childCount});
    request.children.reset();
    request.childNames.reset();
    request.childCount = 0;
}

void CReadAhead::QueuePending(bool walkTakesFirst) {
    if (m_arrPending.empty()) {
        return;
    }
    std::size_t unqueued = 0;
    {
        auto lock = LockSoon(m_mutex);
        unqueued = InsertPending(walkTakesFirst);
    }
    EndPending(unqueued);
}

std::size_t CReadAhead::InsertPending(bool walkTakesFirst) {
    const bool wasEmpty = m_queue.Empty();
    std::size_t begin = 0;
    for (const std::size_t end : m_arrPendingEnds) {
        if (!m_queue.Insert(std::span(m_arrPending).subspan(begin, end - begin))) {
            // Out of memory: not queued, so that the walk, which looks at
            // its directory's request before EndPending takes these back,
            // does not take them for queued.
            for (std::size_t i = begin; i < m_arrPending.size(); ++i) {
                m_arrPending[i]->pNode->pRequest = nullptr;
            }
            break;
        }
        begin = end;
    }
    // A worker is woken only when none had work: each wakes the next as it
    // takes a request, so that the walk does not spend its time waking
    // them. Workers held back by the budget would only go back to sleep.
    // From Expand the first is the walk's next, which it reads itself
    // unless a worker is about anyway, so that a chain of directories
    // reached through links is not handed from a worker to the walk and
    // back.
    const bool walksOnly = walkTakesFirst && m_arrPending.size() == 1;
    m_bWakeWorker = begin != 0 && wasEmpty && !walksOnly && m_nIdle != 0 && RoomToRead();
    return begin;
}

void CReadAhead::EndPending(std::size_t unqueued) {
    if (std::exchange(m_bWakeWorkers, false)) {
        m_bWakeWorker = false;
        // One is enough: each wakes the next as it takes a request.
        m_cvWork.notify_one();
    } else if (std::exchange(m_bWakeWorker, false)) {
        m_cvWork.notify_one();
    }
    // Out of memory: the walk reads the rest as it comes to them.
    Withdraw(unqueued, m_arrPending.size());
    m_arrPending.clear();
    m_arrPendingEnds.clear();
}

void CReadAhead::Withdraw(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        ReadRequest& request = *m_arrPending[i];
        request.pNode->pRequest = nullptr;
        GiveBackPlaces(request);
        Recycle(request);
    }
}

void CReadAhead::GiveBackPlaces(ReadRequest& request) {
    m_bases.Unpin(request.pFrom);
    m_bases.Settle(request.promised);
    request.promised = false;
}

void CReadAhead::Recycle(ReadRequest& request) {
    request.pNode = nullptr;
    request.pFrom = nullptr;
    request.promised = false;
    request.pFiller = nullptr;
    request.shortage = false;
    request.timed = false;
    request.carrier = false;
    request.prepareChildren = false;
    m_bases.Drop(request.pOwnBase);
    DropChildren(request);
    m_arrThreads.front()->requests.Put(request);
}

void CReadAhead::Spend(DirListing& listing, ReturnList* filler) {
    if (filler == nullptr || !HoldsBlocks(listing, false)) {
        StripListing(listing, false);
        std::u16string().swap(listing.prefix);
        return;
    }
    // Each thread frees only what it allocated: the walk, which every
    // thread waits for, would otherwise give much of its time to the
    // allocator, waiting on the lock of the heap another thread allocates
    // from (bench/README.md).
    ReadRequest* spent = nullptr;
    try {
        spent = &Spare();
    } catch (const std::bad_alloc&) {
        StripListing(listing, false);
        std::u16string().swap(listing.prefix);
        return;
    }
    DirListing& carried = spent->listing;
    carried.fileViews.swap(listing.fileViews);
    carried.dirViews.swap(listing.dirViews);
    carried.fileText.swap(listing.fileText);
    carried.dirText.swap(listing.dirText);
    carried.unreadableLinks.swap(listing.unreadableLinks);
    // Its storage serves a request's prefix next; a deep path does not keep
    // every level's.
    carried.prefix.swap(listing.prefix);
    listing.prefix.clear();
    spent->pFiller = filler;
    spent->carrier = true;
    spent->state = ReadRequest::State::Spent;
    spent->pNext = m_pSpent;
    m_pSpent = spent;
}

void CReadAhead::SpendRead(ReadRequest& request) {
    if (request.pFiller == nullptr) {
        StripListing(request.listing, true);
        Recycle(request);
        return;
    }
    // The request itself carries its blocks back to the worker that filled
    // them, and serves it as a spare. Nothing of the walk's is left in it
    // for the worker or for GoAlone to look at.
    request.pNode = nullptr;
    request.pFrom = nullptr;
    request.promised = false;
    m_bases.Drop(request.pOwnBase);
    request.state = ReadRequest::State::Spent;
    request.pNext = m_pSpent;
    m_pSpent = &request;
}

CReadAhead::Node* CReadAhead::Child(Node& node, std::size_t index) {
    return index < node.childCount && !node.children[index].freed ? &node.children[index] : nullptr;
}

std::size_t CReadAhead::ChildCount(const Node& node) {
    return node.childCount;
}

void CReadAhead::Expand(Node& node) {
    // Most directories have no subdirectory at all.
    if (!m_bDescend || node.pRead->listing.dirViews.empty()) {
        return;
    }
    if (!node.expanded) {
        try {
            MakeChildren(node);
        } catch (const std::bad_alloc&) {
            if (m_bAlone) {
                throw;
            }
            GoAlone();
            MakeChildren(node);
        }
    }
    if (!node.requested) {
        RequestChildren(node);
        QueuePending(true);
    }
}

void CReadAhead::Release(Node& node) {
    // A node with children stays until the walk is done below it: it keeps
    // only what that needs, so that a deep path costs each level its name,
    // not its listing or its whole path. One without goes next, with all of
    // its listing at once.
    if (node.childCount != 0) {
        Spend(node.pRead->listing, node.pRead->pFiller);
    }
    Consumed(node);
}

std::size_t CReadAhead::Held() const {
    return m_nUnconsumed +
           (m_nRequestBytes > kRequestBytesFree ? m_nRequestBytes - kRequestBytesFree : 0);
}

void CReadAhead::Consumed(Node& node) {
    m_nUnconsumed -= std::exchange(node.bytes, 0);
    m_nRequestBytes -= std::exchange(node.requestBytes, 0);
    // Workers that stopped at the budget are told only once a quarter of it
    // is free again: waking them for every listing taken up cost the walk,
    // the one thread that every other waits for, more than anything it does.
    if (m_bAlone || m_nHeldTold.load(std::memory_order_relaxed) <= Held() + m_nBudget / 4) {
        return;
    }
    // Under the lock, so that a worker about to wait sees the new figure.
    {
        auto lock = LockSoon(m_mutex);
        m_nHeldTold.store(Held(), std::memory_order_relaxed);
    }
    // One is enough: each wakes the next as it takes a request, and a wake
    // costs the walk more than the others' waiting.
    m_cvWork.notify_one();
}

void CReadAhead::Free(Node& parent, std::size_t index) {
    Node* const child = &parent.children[index];
    if (child->freed) {
        return;
    }
    if (child->depth < m_arrWalkChain.size() && m_arrWalkChain[child->depth] == child) {
        // What lies below it in the chain lies below it in the tree.
        m_arrWalkChain.resize(child->depth);
        m_arrWalkEnds.resize(child->depth);
    }
    const std::span<Node> below = child->Children();
    // Nearly always the walk went through all of it: nothing below is left.
    const bool left =
        child->pRequest != nullptr ||
        !std::all_of(below.begin(), below.end(), [](const Node& node) { return node.freed; });
    if (left) {
        Cancel(*child);
    }
    Consumed(*child);
    if (child->pRead != nullptr) {
        ReadRequest& read = *std::exchange(child->pRead, nullptr);
        if (!left && child->blockFromRead && read.pFiller != nullptr) {
            // The block of children, none of them holding one of its own,
            // goes back with the listing to the worker that made both.
            read.children = std::move(child->children);
            read.childNames = std::move(child->childNames);
            read.childCount = std::exchange(child->childCount, 0);
        }
        SpendRead(read);
    }
    m_bases.Forget(*child);
    DestroyBelow(*child);
}

void CReadAhead::Cancel(Node& top) {
    // What is ready to queue is queued, so that every request below is
    // either queued or out.
    QueuePending();
    // Node by node rather than a call a level, for a tree of any depth;
    // those the walk went through are freed already.
    std::vector<Node*> nodes = {&top};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (Node& child : nodes[i]->Children()) {
            if (!child.freed) {
                nodes.push_back(&child);
            }
        }
    }
    std::vector<ReadRequest*> withdrawn;
    {
        std::unique_lock<std::mutex> lock;
        for (Node* node : nodes) {
            ReadRequest* request = std::exchange(node->pRequest, nullptr);
            if (request == nullptr) {
                continue;
            }
            if (!lock.owns_lock()) {
                lock = LockSoon(m_mutex);
            }
            if (request->state == ReadRequest::State::Queued) {
                m_queue.Withdraw(*request);
                withdrawn.push_back(request);
            } else {
                // Being read, or read and not yet taken up: orphaned, not
                // waited for; the walk discards it as it takes it up.
                request->pNode = nullptr;
            }
        }
    }
    for (ReadRequest* request : withdrawn) {
        GiveBackPlaces(*request);
        Recycle(*request);
    }
    // The top is Free's.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        Node& node = *nodes[i];
        Consumed(node);
        if (node.pRead != nullptr) {
            SpendRead(*std::exchange(node.pRead, nullptr));
        }
        m_bases.Forget(node);
    }
}
