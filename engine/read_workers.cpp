// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadAhead's worker pool: starting the workers, each one's loop over the
// queue, weighing their reads to add or retire workers, and stopping them.
// Owns the pool's counts and timing sums (under m_mutex) and the walk's
// record of its weighings (the walk's alone); see engine/read_ahead.h.
#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

#include "engine/lock_soon.h"
#include "engine/processors.h"
#include "engine/read_ahead.h"
#include "engine/thread_memory.h"

namespace {

// The workers' reads are weighed once they have finished about two apiece,
// and never fewer than these, so that one slow read decides nothing. A
// worker times one read in kTimedEvery: a thread's processor clock is a
// system call, which timing every read made a local walk slower
// (bench/README.md).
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

} // namespace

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
      m_pStopAsked(pStopAsked), m_pRoot(std::make_unique<Node>()) {
    m_strStartPrefix = std::move(startPrefix);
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

CReadAhead::~CReadAhead() {
    StopWorkers();
    FreeAllDeadNodes();
    DestroyTree(std::move(m_pRoot));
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
            state->frees.bRetired.store(false, std::memory_order_seq_cst);
            {
                auto lock = LockSoon(m_mutex);
                ++m_nWorkers;
            }
            if (!state->thread.Start([this, state] { ServeQueue(*state); })) {
                auto lock = LockSoon(m_mutex);
                --m_nWorkers;
                state->frees.bRetired.store(true, std::memory_order_seq_cst);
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
        if (waiting && m_nIdle == 0 && !m_queue.Empty() &&
            m_nUnconsumed.load(std::memory_order_relaxed) < m_nBudget && staying < m_nMostWorkers) {
            m_nRetiring = 0;
            m_bJustGrew = true;
            m_nGrownFrom = staying;
            m_nRateBeforeGrowth = rate;
            start = std::min(
                {m_nMostWorkers - m_nWorkers, std::max(1U, m_nWorkers),
                 static_cast<unsigned>(std::min<std::size_t>(m_queue.Size(), m_nMostWorkers))});
        } else if (computing && staying > m_nStartWorkers) {
            m_nRetiring += (staying - m_nStartWorkers + 1) / 2;
            m_cvWork.notify_all();
        }
    }
    // The stacks of those that left go back now, not at the end.
    for (std::size_t r = 1; r < m_arrReaders.size(); ++r) {
        ReaderState& reader = *m_arrReaders[r];
        if (reader.thread.Running() && reader.frees.bRetired.load(std::memory_order_acquire)) {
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

void CReadAhead::ServeQueue(ReaderState& reader) {
    Node* node = nullptr;
    std::unique_lock<std::mutex> lock;
    bool shortage = false;
    unsigned reads = 0;
    for (;;) {
        FreeDeadNodes(reader.frees);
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
            CompleteRead(reader, *node, bytes);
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
                   (!m_queue.Empty() && m_nUnconsumed.load(std::memory_order_relaxed) < m_nBudget);
        });
        --m_nIdle;
        if (m_bStop || StopAsked()) {
            break;
        }
        if (m_nRetiring > 0) {
            --m_nRetiring;
            break;
        }
        node = m_queue.PopEarliest();
        reader.pBased = m_bases.Acquire(*node);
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
    // What is handed to this reader from now on is freed by whoever hands
    // it over; what came before, here.
    reader.frees.bRetired.store(true, std::memory_order_seq_cst);
    FreeDeadNodes(reader.frees);
}

void CReadAhead::StopWorkers() {
    {
        auto lock = LockSoon(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (const std::unique_ptr<ReaderState>& reader : m_arrReaders) {
        reader->thread.Join();
    }
}

void CReadAhead::GoAlone() {
    // The workers go, with their stacks and what they hold, and the walk
    // goes on alone; only when it cannot is the shortage its caller's.
    StopWorkers();
    m_bAlone = true;
    FreeAllDeadNodes();
}
