// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <new>
#include <system_error>

#include "engine/fault_hook.h"
#include "engine/path_separator.h"
#include "engine/processors.h"
#include "engine/thread_memory.h"
#include "engine/walk_guard.h"

struct CReadAhead::Node {
    enum class State { Idle, Queued, Reading, Done };

    Node* parent = nullptr;
    // Its name in the parent's listing (nothing for the start): its path is
    // built from the names above it when it is needed, so that a level
    // keeps no more than its own name however deep it lies.
    std::u16string name;
    std::uint32_t depth = 0;
    std::size_t index = 0; // among the parent's children, in walk order
    bool throughLink = false;
    std::atomic<State> state{State::Idle};
    bool readByWalk = false;
    // A worker could not read it for want of descriptors or memory; the
    // walk reads it again.
    bool shortage = false;
    bool expanded = false;
    std::size_t bytes = 0; // counted as unconsumed until Release
    DirListing listing;
    std::vector<std::unique_ptr<Node>> children;
    // The directory kept open for its children's opens, and how many
    // threads open from it now; based mirrors base.IsOpen() for a look
    // without the lock.
    CDirBase base;
    std::size_t baseUsers = 0;
    std::atomic<bool> based{false};
    bool keepBase = false;          // read, and to keep its base once published
    bool displacesBase = false;     // and to close another\'s for it
    Node* pNextDead = nullptr;      // in a list of nodes freed and not yet destroyed
    ReaderState* pReader = nullptr; // who read it, and so allocated its listing; null: the walk
    ReaderState* pMaker = nullptr;  // who made it, and so allocated the node and its prefix
};

namespace {

// The lock is held only for a few steps at a time, and a thread that finds it
// taken sleeps in the kernel: with 15 threads that was 10,000 sleeps and
// wakes a walk of 100,000 directories, each dearer than waiting. A thread
// tries for a little while before it sleeps.
std::unique_lock<std::mutex> LockSoon(std::mutex& mutex) {
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        if (mutex.try_lock()) {
            return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return std::unique_lock<std::mutex>(mutex);
}

// How many directories the walk keeps open as bases, at most, until the
// system first runs short; and how far below the nearest base a directory
// may be before it keeps one anyway, in place of the shallowest, so that a
// deep tree's opens stay short. More bases would spare a network file
// system lookups, but the bases are searched one by one under the lock:
// 256 cost a local walk a quarter of its time.
constexpr std::size_t kMostBases = 64;
constexpr std::size_t kBaseDistance = 16;

// How many ancestors a read compares a directory with, to tell ahead of the
// walk that it is entered: beyond them the walk decides, as it enters it.
constexpr std::size_t kNearAncestors = 64;

// The workers' reads are weighed once they have finished about two apiece,
// and never fewer than these, so that one slow read decides nothing. A
// worker times one read in kTimedEvery: a thread's processor clock is a
// system call, which timing every read made cost a tenth of a local walk.
// Where the clock is coarse (Windows) every read is timed, or the sums
// would take too long to tell anything.
constexpr std::size_t kReadsWeighed = 8;
constexpr unsigned kTimedEvery = 8;
constexpr std::uint64_t kTimedWeighed = 4;
// Reads that wait: their wall time is at least this many times their
// processor time; reads that compute: under the second figure. Threads that
// outnumber the processors wait their turn to run too, which a read's wall
// time cannot tell from waiting on the file system, so reads that keep at
// least half the processors busy count as computing whatever their wall
// time.
constexpr std::int64_t kWaitingFactor = 4;
constexpr std::int64_t kComputingFactor = 2;
constexpr std::int64_t kBusyShare = 2; // a half
// The reads weighed took at least this many grains of the processor clock.
constexpr std::int64_t kGrainsWeighed = 16;
// Workers added must raise the reads finished a second by at least one part
// in this many, or they retire; after this many growths that did not, the
// walk grows no more.
constexpr std::int64_t kGrowthPays = 8;
constexpr unsigned kUnpaidGrowths = 2;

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

const DirIdentity* DirListing::LinkTargetOf(std::size_t dirIndex) const {
    const auto link =
        std::lower_bound(links.begin(), links.end(), dirIndex,
                         [](const auto& entry, std::size_t index) { return entry.first < index; });
    return link != links.end() && link->first == dirIndex ? &link->second : nullptr;
}

bool CReadAhead::WalkOrder::operator()(const Node* left, const Node* right) const {
    // Pre-order: an ancestor first, else the order of the children of the
    // nearest common ancestor.
    while (left->depth > right->depth) {
        left = left->parent;
        if (left == right) {
            return false;
        }
    }
    while (right->depth > left->depth) {
        right = right->parent;
        if (right == left) {
            return true;
        }
    }
    if (left == right) {
        return false;
    }
    while (left->parent != right->parent) {
        left = left->parent;
        right = right->parent;
    }
    return left->index < right->index;
}

CReadAhead::CReadAhead(std::u16string startPrefix, unsigned startWorkers, unsigned mostWorkers,
                       Reader reader, bool fullPath, bool descend, std::size_t budgetBytes,
                       const std::atomic<bool>* pStopAsked)
    : m_fnRead(std::move(reader)), m_bFullPath(fullPath), m_bDescend(descend),
      m_nBudget(budgetBytes), // One worker at least, also on one processor: only a worker's
      // reads tell whether the file system rewards more.
      m_nStartWorkers(std::min(std::max(startWorkers, 1U), mostWorkers)),
      m_nMostWorkers(WorkersThatFit(mostWorkers)), m_nProcessors(ProcessorsAvailable()),
      m_nCpuGrainNs(ThreadCpuTimeGrain().count()),
      m_nTimedEvery(ThreadCpuTimeGrain() < std::chrono::milliseconds(1) ? kTimedEvery : 1),
      m_nNextWeighing(kReadsWeighed), m_tLastWeighing(std::chrono::steady_clock::now()),
      m_pStopAsked(pStopAsked), m_nMostBases(kMostBases), m_pRoot(std::make_unique<Node>()) {
    m_strStartPrefix = std::move(startPrefix);
    m_arrBased.reserve(2 * kMostBases);
    m_arrReaders.reserve(m_nMostWorkers + 1);
    m_arrReaders.push_back(std::make_unique<ReaderState>());
    if (m_nMostWorkers == 0) {
        return;
    }
    m_bAlone = false;
    // Without a single worker the walk reads everything itself.
    if (!StartWorkers(std::min(m_nStartWorkers, m_nMostWorkers)) && m_nWorkers == 0) {
        m_bAlone = true;
    }
}

bool CReadAhead::StartWorkers(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        try {
            ReaderState* state = nullptr;
            for (std::size_t r = 1; r < m_arrReaders.size() && state == nullptr; ++r) {
                if (!m_arrReaders[r]->thread.Running()) {
                    state = m_arrReaders[r].get();
                }
            }
            if (state == nullptr) {
                m_arrReaders.push_back(std::make_unique<ReaderState>());
                state = m_arrReaders.back().get();
            }
            state->bRetired.store(false, std::memory_order_seq_cst);
            {
                auto lock = LockSoon(m_mutex);
                ++m_nWorkers;
            }
            if (!state->thread.Start([this, state] { Work(*state); })) {
                auto lock = LockSoon(m_mutex);
                --m_nWorkers;
                state->bRetired.store(true, std::memory_order_seq_cst);
                // The walk reads whatever no worker takes up, so fewer
                // workers (the system refused a thread, or the memory for
                // one) only make it slower; it asks for no more.
                m_nMostWorkers = m_nWorkers;
                return false;
            }
        } catch (const std::bad_alloc&) {
            auto lock = LockSoon(m_mutex);
            m_nMostWorkers = m_nWorkers;
            return false;
        }
    }
    return true;
}

void CReadAhead::AdjustWorkers() {
    unsigned start = 0;
    {
        auto lock = LockSoon(m_mutex);
        const std::size_t finished = m_nReadsFinished.load(std::memory_order_relaxed);
        m_nNextWeighing = finished + std::max<std::size_t>(kReadsWeighed, 2 * m_nWorkers);
        // A processor time of a few grains of its clock says nothing yet.
        if (m_nReadsTimed < kTimedWeighed || m_nReadWallNs < kGrainsWeighed * m_nCpuGrainNs) {
            return;
        }
        const std::int64_t wall = std::exchange(m_nReadWallNs, 0);
        // All the reads' processor time, from that of the ones timed.
        const std::int64_t cpu = std::exchange(m_nReadCpuNs, 0);
        const auto reads = static_cast<std::int64_t>(finished - m_nFinishedWeighed);
        const std::int64_t cpuOfAll =
            cpu * reads / static_cast<std::int64_t>(std::exchange(m_nReadsTimed, 0));
        m_nFinishedWeighed = finished;

        if (m_bStop) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        const std::int64_t elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_tLastWeighing).count();
        m_tLastWeighing = now;
        const bool busy = kBusyShare * cpuOfAll >= elapsed * m_nProcessors;
        const bool waiting = !busy && wall >= kWaitingFactor * cpu;
        const bool computing = busy || wall < kComputingFactor * cpu;
        const unsigned staying = m_nWorkers - m_nRetiring;
        const std::int64_t rate = elapsed > 0 ? reads * 1'000'000'000 / elapsed : 0;
        // A wait that more threads do not shorten looks like any other to
        // the processor clock: one server behind every open, as under Wine,
        // whose threads' clocks do not see the work done for them, would
        // have the workers grow to mostWorkers, each costing memory, for
        // nothing. Growing must pay.
        if (std::exchange(m_bJustGrew, false) &&
            kGrowthPays * rate < (kGrowthPays + 1) * m_nRateBeforeGrowth) {
            // Once may be the other programs' doing; twice, it is the
            // file system's.
            if (++m_nUnpaidGrowths >= kUnpaidGrowths) {
                m_nMostWorkers = m_nGrownFrom;
            }
            if (staying > m_nGrownFrom) {
                m_nRetiring += staying - m_nGrownFrom;
                m_cvWork.notify_all();
            }
            return;
        }
        if (waiting && m_nIdle == 0 && !m_arrQueued.empty() &&
            m_nUnconsumed.load(std::memory_order_relaxed) < m_nBudget && staying < m_nMostWorkers) {
            m_nRetiring = 0;
            m_bJustGrew = true;
            m_nGrownFrom = staying;
            m_nRateBeforeGrowth = rate;
            start = std::min(
                {m_nMostWorkers - m_nWorkers, std::max(1U, m_nWorkers),
                 static_cast<unsigned>(std::min<std::size_t>(m_arrQueued.size(), m_nMostWorkers))});
        } else if (computing && staying > m_nStartWorkers) {
            m_nRetiring += (staying - m_nStartWorkers + 1) / 2;
            m_cvWork.notify_all();
        }
    }
    // The stacks of those that left go back now, not at the end.
    for (std::size_t r = 1; r < m_arrReaders.size(); ++r) {
        ReaderState& reader = *m_arrReaders[r];
        if (reader.thread.Running() && reader.bRetired.load(std::memory_order_acquire)) {
            reader.thread.Join();
        }
    }
    if (start > 0) {
        StartWorkers(start);
        // The reads a second that the growth is judged by are counted from
        // when the new workers run: starting threads takes a while.
        auto lock = LockSoon(m_mutex);
        m_nFinishedWeighed = m_nReadsFinished.load(std::memory_order_relaxed);
        m_nNextWeighing = m_nFinishedWeighed + std::max<std::size_t>(kReadsWeighed, 2 * m_nWorkers);
        m_nReadWallNs = 0;
        m_nReadCpuNs = 0;
        m_nReadsTimed = 0;
        m_tLastWeighing = std::chrono::steady_clock::now();
    }
}

CReadAhead::~CReadAhead() {
    Stop();
    BuryAll();
    DestroyTree(std::move(m_pRoot));
}

void CReadAhead::DestroyTree(std::unique_ptr<Node> top) {
    // A node's children would go with it, and theirs with them: a call a
    // level, which a deep tree's walk cannot afford.
    std::vector<std::unique_ptr<Node>> doomed;
    doomed.push_back(std::move(top));
    while (!doomed.empty()) {
        std::unique_ptr<Node> node = std::move(doomed.back());
        doomed.pop_back();
        if (node) {
            std::move(node->children.begin(), node->children.end(), std::back_inserter(doomed));
        }
    }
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

std::u16string CReadAhead::PathOf(const Node& node) const {
    std::u16string path;
    AppendPath(node, nullptr, path);
    return path;
}

void CReadAhead::AppendPath(const Node& node, const Node* base, std::u16string& out) const {
    std::size_t units = 0;
    const Node* top = &node;
    for (; top != base && top->parent != nullptr; top = top->parent) {
        units += top->name.size() + 1;
    }
    if (top != base) {
        out.append(m_strStartPrefix);
    }
    out.resize(out.size() + units);
    char16_t* at = out.data() + out.size();
    for (const Node* below = &node; below != top; below = below->parent) {
        *--at = kPathSeparator;
        at -= below->name.size();
        std::copy(below->name.begin(), below->name.end(), at);
    }
}

namespace {

// Sequentially consistent, with the load of the owner's bRetired after it
// (HandOver) and the store before its last Bury: either the owner sees the
// node, or the one who pushed sees that the owner has left.
void PushDead(std::atomic<CReadAhead::Node*>& list, CReadAhead::Node* dead,
              CReadAhead::Node*& link) {
    link = list.load(std::memory_order_relaxed);
    while (!list.compare_exchange_weak(link, dead, std::memory_order_seq_cst,
                                       std::memory_order_relaxed)) {
    }
}

} // namespace

void CReadAhead::StripListing(Node& node) {
    DirListing& listing = node.listing;
    std::vector<std::u16string_view>().swap(listing.fileViews);
    std::vector<std::u16string_view>().swap(listing.dirViews);
    listing.fileText.reset();
    listing.dirText.reset();
    std::vector<std::pair<std::size_t, DirIdentity>>().swap(listing.links);
    std::vector<std::pair<std::u16string, std::string>>().swap(listing.unreadableLinks);
    std::u16string().swap(listing.prefix);
    std::string().swap(listing.error);
    std::vector<std::unique_ptr<Node>>().swap(node.children);
}

void CReadAhead::ToMaker(ReaderState& here, Node* dead) {
    if (dead->pMaker == nullptr || dead->pMaker == &here) {
        delete dead;
        return;
    }
    HandOver(*dead->pMaker, dead->pMaker->pNodesToFree, dead);
}

void CReadAhead::HandOver(ReaderState& owner, std::atomic<Node*>& list, Node* dead) {
    PushDead(list, dead, dead->pNextDead);
    if (owner.bRetired.load(std::memory_order_seq_cst)) {
        Bury(owner);
    }
}

void CReadAhead::Bury(ReaderState& reader) {
    for (Node* dead = reader.pDead.exchange(nullptr, std::memory_order_acquire); dead != nullptr;) {
        Node* next = dead->pNextDead;
        StripListing(*dead);
        ToMaker(reader, dead);
        dead = next;
    }
    for (Node* dead = reader.pNodesToFree.exchange(nullptr, std::memory_order_acquire);
         dead != nullptr;) {
        Node* next = dead->pNextDead;
        delete dead;
        dead = next;
    }
}

void CReadAhead::BuryAll() {
    // No worker runs: every list is destroyed here, the listings first, as
    // they move a node to its maker's list.
    for (const std::unique_ptr<ReaderState>& reader : m_arrReaders) {
        for (Node* dead = reader->pDead.exchange(nullptr, std::memory_order_acquire);
             dead != nullptr;) {
            Node* next = dead->pNextDead;
            delete dead;
            dead = next;
        }
    }
    for (const std::unique_ptr<ReaderState>& reader : m_arrReaders) {
        Bury(*reader);
    }
}

void CReadAhead::Stop() {
    {
        auto lock = LockSoon(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (const std::unique_ptr<ReaderState>& reader : m_arrReaders) {
        reader->thread.Join();
    }
}

CReadAhead::Node& CReadAhead::Start() {
    return *m_pRoot;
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
                AcquireBase(reader, node);
            }
            ReadHere(node);
            continue;
        }
        if (state == Node::State::Reading) {
            // Rather than wait for a worker, read what it would read next.
            if (Node* next = StopAsked() ? nullptr : ClaimNext(); next != nullptr) {
                ReadHere(*next);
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
                // The walk's next node is nearly always the earliest queued.
                const auto queued = std::find(m_arrQueued.rbegin(), m_arrQueued.rend(), &node);
                if (queued != m_arrQueued.rend()) {
                    m_arrQueued.erase(std::next(queued).base());
                }
                node.state.store(Node::State::Reading, std::memory_order_relaxed);
                AcquireBase(reader, node);
                claimed = true;
            }
        }
        if (claimed) {
            ReadHere(node);
        }
    }
}

CReadAhead::Node* CReadAhead::ClaimNext() {
    auto lock = LockSoon(m_mutex);
    if (m_arrQueued.empty() || m_nUnconsumed.load(std::memory_order_relaxed) >= m_nBudget) {
        return nullptr;
    }
    Node* node = PopEarliest();
    AcquireBase(*m_arrReaders.front(), *node);
    return node;
}

CReadAhead::Node* CReadAhead::PopEarliest() {
    Node* node = m_arrQueued.back();
    m_arrQueued.pop_back();
    node->state.store(Node::State::Reading, std::memory_order_relaxed);
    return node;
}

void CReadAhead::AcquireBase(ReaderState& reader, Node& node) {
    reader.pBased = nullptr;
    for (Node* above = node.parent; above != nullptr; above = above->parent) {
        if (above->base.IsOpen()) {
            ++above->baseUsers;
            reader.pBased = above;
            return;
        }
    }
}

void CReadAhead::EndUse(ReaderState& reader) {
    if (reader.pBased != nullptr) {
        --reader.pBased->baseUsers;
        reader.pBased = nullptr;
    }
}

void CReadAhead::ReadHere(Node& node) {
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
                EndUse(reader);
            }
            if (m_bAlone) {
                throw;
            }
        }
        GoAlone();
        auto lock = LockSoon(m_mutex);
        AcquireBase(reader, node);
    }
    auto lock = LockSoon(m_mutex);
    Finish(reader, node, bytes);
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
    Publish(node, true);
}

void CReadAhead::GoAlone() {
    // The workers go, with their stacks and what they hold, and the walk
    // goes on alone; only when it cannot is the shortage its caller's.
    Stop();
    m_bAlone = true;
    BuryAll();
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
                closing = DropBase(*child);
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
    // waiting on the lock of the heap another thread allocates from (most
    // of its waits, pinned to two processors), and make the others wait on
    // it.
    ReaderState& walk = *m_arrReaders.front();
    Bury(walk);
    Node* dead = child.release();
    if (dead->pReader != nullptr) {
        HandOver(*dead->pReader, dead->pReader->pDead, dead);
        return;
    }
    StripListing(*dead);
    ToMaker(walk, dead);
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
                m_arrQueued.erase(std::find(m_arrQueued.begin(), m_arrQueued.end(), &node));
                node.state.store(Node::State::Idle, std::memory_order_relaxed);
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
        DropBase(*node);
    }
}

CDirBase CReadAhead::DropBase(Node& node) {
    CDirBase base = std::move(node.base);
    if (node.based.load(std::memory_order_relaxed)) {
        m_nBases.fetch_sub(1, std::memory_order_relaxed);
        const auto based = std::find(m_arrBased.begin(), m_arrBased.end(), &node);
        if (based != m_arrBased.end()) {
            *based = m_arrBased.back();
            m_arrBased.pop_back();
        }
        // Last, and released: the walk frees a node it sees unbased without
        // the lock (Free), so everything done to the node here, and by
        // CloseABase before, must come before that.
        node.based.store(false, std::memory_order_release);
    }
    return base;
}

bool CReadAhead::CloseABase() {
    Node* shallowest = nullptr;
    for (Node* node : m_arrBased) {
        if (node->baseUsers == 0 && (shallowest == nullptr || node->depth < shallowest->depth)) {
            shallowest = node;
        }
    }
    if (shallowest == nullptr) {
        return false;
    }
    DropBase(*shallowest);
    return true;
}

DirOpen CReadAhead::Open(ReaderState& reader, Node& node, bool walk) {
    for (;;) {
        const Node* based = reader.pBased;
        const bool fromBase = based != nullptr && based->base.IsOpen();
        reader.openPath.clear();
        AppendPath(node, fromBase ? based : nullptr, reader.openPath);
        reader.wholePath.clear();
        if (fromBase && CurrentFaultHook() != nullptr) {
            AppendPath(node, nullptr, reader.wholePath);
        }
        const DirOpen how = reader.search.OpenFrom(fromBase ? &based->base : nullptr,
                                                   reader.openPath, reader.wholePath);
        if (how != DirOpen::OutOfHandles) {
            return how;
        }
        auto lock = LockSoon(m_mutex);
        EndUse(reader);
        // Short of descriptors: keep fewer bases from now on, and free one
        // now, perhaps the very one this open came from (then it comes from
        // an ancestor further up, or by the whole path).
        m_nMostBases.store(std::max<std::size_t>(1, m_nBases.load(std::memory_order_relaxed) / 2),
                           std::memory_order_relaxed);
        bool again = CloseABase();
        if (!again && walk && m_nReading > 0) {
            // The workers' descriptors come back as their reads end.
            const std::size_t reading = m_nReading;
            m_bAwaitingAny = true;
            m_cvDone.wait(lock, [&] { return m_nReading < reading; });
            m_bAwaitingAny = false;
            again = true;
        }
        AcquireBase(reader, node);
        if (!again) {
            return how;
        }
    }
}

void CReadAhead::Work(ReaderState& reader) {
    Node* node = nullptr;
    std::unique_lock<std::mutex> lock;
    bool shortage = false;
    unsigned reads = 0;
    for (;;) {
        Bury(reader);
        std::size_t bytes = 0;
        std::chrono::nanoseconds wall{};
        std::chrono::nanoseconds cpu{};
        // A worker's first reads all, so that a walk that has just added
        // workers weighs them soon.
        const bool timed = node != nullptr && (reads < kTimedEvery || reads % m_nTimedEvery == 0);
        reads += node != nullptr ? 1 : 0;
        if (node != nullptr) {
            const auto wallBefore =
                timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
            const std::chrono::nanoseconds cpuBefore = timed ? ThreadCpuTime() : cpu;
            try {
                bytes = Read(reader, *node, false);
                shortage = node->shortage;
            } catch (const std::bad_alloc&) {
                // Left to the walk, as if never read; this worker stops, so
                // that the others and the walk have the memory.
                node->children.clear();
                node->expanded = false;
                node->shortage = true;
                reader.search.Close();
                bytes = 0;
                shortage = true;
            }
            if (timed) {
                wall = std::chrono::steady_clock::now() - wallBefore;
                cpu = ThreadCpuTime() - cpuBefore;
            }
        }
        lock = LockSoon(m_mutex);
        if (node != nullptr) {
            --m_nReading;
            if (timed) {
                m_nReadWallNs += wall.count();
                m_nReadCpuNs += cpu.count();
                ++m_nReadsTimed;
            }

            m_nReadsFinished.fetch_add(1, std::memory_order_relaxed);
            Finish(reader, *node, bytes);
            node = nullptr;
        }
        // Short of descriptors or memory, this worker stops, so that the
        // others and the walk have them.
        if (shortage) {
            break;
        }
        ++m_nIdle;
        m_cvWork.wait(lock, [this] {
            return m_bStop || m_nRetiring > 0 ||
                   (!m_arrQueued.empty() &&
                    m_nUnconsumed.load(std::memory_order_relaxed) < m_nBudget);
        });
        --m_nIdle;
        if (m_bStop || StopAsked()) {
            break;
        }
        if (m_nRetiring > 0) {
            --m_nRetiring;
            break;
        }
        node = PopEarliest();
        AcquireBase(reader, *node);
        ++m_nReading;
        lock.unlock();
    }
    --m_nWorkers;
    m_nRetiring = std::min(m_nRetiring, m_nWorkers);
    if (shortage) {
        // More workers would only run short too.
        m_nMostWorkers = std::min(m_nMostWorkers, m_nWorkers);
    }
    lock.unlock();
    // What is handed to this reader from now on is buried by whoever hands
    // it over; what came before, here.
    reader.bRetired.store(true, std::memory_order_seq_cst);
    Bury(reader);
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
    node.pReader = walk ? nullptr : &reader;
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
        AppendPath(node, nullptr, listing.prefix);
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
    if (wanted && m_nBases.fetch_add(1, std::memory_order_relaxed) <
                      m_nMostBases.load(std::memory_order_relaxed)) {
        node.keepBase = true;
    } else if (wanted && FarFromABase(node)) {
        // Past the bound, but the opens below would walk a long way from
        // the nearest base: it takes the place of the shallowest.
        node.keepBase = true;
        node.displacesBase = true;
    } else {
        if (wanted) {
            m_nBases.fetch_sub(1, std::memory_order_relaxed);
        }
        reader.search.Close();
    }
    if (node.keepBase) {
        // Here, not in Finish under the lock: keeping a base may allocate
        // (on Windows it holds the listing's subdirectories), and a worker
        // that runs out of memory leaves its directory to the walk.
        bool kept = false;
        try {
            kept = reader.search.KeepAsBase(reader.kept);
        } catch (const std::bad_alloc&) {
            node.keepBase = false;
            node.displacesBase = false;
            m_nBases.fetch_sub(1, std::memory_order_relaxed);
            throw;
        }
        if (!kept) {
            node.keepBase = false;
            node.displacesBase = false;
            m_nBases.fetch_sub(1, std::memory_order_relaxed);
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

bool CReadAhead::FarFromABase(const Node& node) {
    const Node* above = node.parent;
    for (std::size_t levels = 0; above != nullptr && levels < kBaseDistance; ++levels) {
        if (above->based.load(std::memory_order_relaxed)) {
            return false;
        }
        above = above->parent;
    }
    return above != nullptr;
}

void CReadAhead::Finish(ReaderState& reader, Node& node, std::size_t bytes) {
    EndUse(reader);
    if (node.displacesBase) {
        node.displacesBase = false;
        if (m_arrBased.size() == m_arrBased.capacity() || !CloseABase()) {
            node.keepBase = false;
            m_nBases.fetch_sub(1, std::memory_order_relaxed);
            reader.kept.Close();
        }
    }
    if (node.keepBase) {
        node.keepBase = false;
        // m_arrBased has room for the most bases there ever are.
        node.base = std::move(reader.kept);
        m_arrBased.push_back(&node);
        node.based.store(true, std::memory_order_relaxed);
    }
    m_nUnconsumed.fetch_add(bytes - node.bytes, std::memory_order_relaxed);
    node.bytes = bytes;
    if (node.expanded) {
        Publish(node);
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
        child->pMaker = &maker;
        child->throughLink = listing.LinkTargetOf(i) != nullptr;
        child->name = listing.dirViews[i].substr(listing.prefix.size());
        children.push_back(std::move(child));
    }
    node.children = std::move(children);
    node.expanded = true;
}

void CReadAhead::Publish(Node& node, bool walkTakesFirst) {
    if (m_bStop || m_bAlone) {
        // The walk takes every node up itself.
        return;
    }
    // The children follow one another in walk order, with no queued node
    // between them (none lies below node yet): they go in as one block,
    // after the queued nodes that come later and before those that come
    // earlier, which are few and at the end.
    const auto readAhead = [](const std::unique_ptr<Node>& child) {
        // A link is not read ahead: the walk decides, when it comes to it,
        // whether it is entered at all.
        return !child->throughLink &&
               child->state.load(std::memory_order_relaxed) == Node::State::Idle;
    };
    const auto first = std::find_if(node.children.begin(), node.children.end(), readAhead);
    if (first == node.children.end()) {
        return;
    }
    std::size_t at = m_arrQueued.size();
    while (at > 0 && WalkOrder()(m_arrQueued[at - 1], first->get())) {
        --at;
    }
    const auto queued = static_cast<std::size_t>(
        std::count_if(node.children.begin(), node.children.end(), readAhead));
    try {
        m_arrQueued.insert(m_arrQueued.begin() + static_cast<std::ptrdiff_t>(at), queued, nullptr);
    } catch (const std::bad_alloc&) {
        // Left unqueued, the children are read by the walk as it comes to them.
        return;
    }
    std::size_t slot = at;
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        if (readAhead(*child)) {
            m_arrQueued[slot++] = child->get();
            (*child)->state.store(Node::State::Queued, std::memory_order_relaxed);
        }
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
