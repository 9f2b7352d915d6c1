// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CReadAhead's worker pool: starting the workers, each one's loop over the
// queue of requests, weighing their reads to add or retire workers, and
// stopping them. The pool's counts are under m_mutex; the policy, its timing
// sums and its record of the weighings are the walk's (engine/read_ahead.h).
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
      m_nBudget(budgetBytes), m_nProcessors(ProcessorsAvailable()),
      m_nCpuGrainNs(ThreadCpuTimeGrain().count()),
      m_nTimedEvery(ThreadCpuTimeGrain() < std::chrono::milliseconds(1) ? kTimedEvery : 1),
      // One worker at least, also on one processor: only a worker's reads
      // tell whether the file system rewards more.
      m_nStartWorkers(std::min(std::max(startWorkers, 1U), mostWorkers)), m_pStopAsked(pStopAsked),
      m_nMostWorkers(WorkersThatFit(mostWorkers)), m_nNextWeighing(kReadsWeighed),
      m_tLastWeighing(std::chrono::steady_clock::now()), m_pRoot(std::make_unique<Node>()) {
    m_strStartPrefix = std::move(startPrefix);
    m_arrThreads.reserve(m_nMostWorkers + 1);
    m_arrThreads.push_back(std::make_unique<ReadThread>());
    if (m_nMostWorkers == 0) {
        return;
    }
    m_bAlone = false;
    // Without a single worker the walk reads everything itself.
    if (!StartWorkers(std::min(m_nStartWorkers, m_nMostWorkers)) && m_nWorkersSeen == 0) {
        m_bAlone = true;
    }
}

CReadAhead::~CReadAhead() {
    StopWorkers();
    DestroyBelow(*m_pRoot);
}

bool CReadAhead::StartWorkers(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        try {
            ReadThread* worker = nullptr;
            for (std::size_t r = 1; r < m_arrThreads.size() && worker == nullptr; ++r) {
                if (!m_arrThreads[r]->thread.Running()) {
                    worker = m_arrThreads[r].get();
                }
            }
            if (worker == nullptr) {
                m_arrThreads.push_back(std::make_unique<ReadThread>());
                worker = m_arrThreads.back().get();
            }
            {
                auto lock = LockSoon(m_mutex);
                ++m_nWorkers;
                worker->returns.bLeft = false;
                m_nWorkersSeen = m_nWorkers;
            }
            if (!worker->thread.Start([this, worker] { ServeQueue(*worker); })) {
                auto lock = LockSoon(m_mutex);
                --m_nWorkers;
                worker->returns.bLeft = true;
                m_nWorkersSeen = m_nWorkers;
                // The walk reads whatever no worker takes up, so fewer
                // workers (the system refused a thread, or the memory for
                // one) only make it slower; it asks for no more.
                m_nMostWorkers = m_nWorkers;
                return false;
            }
        } catch (const std::bad_alloc&) {
            m_nMostWorkers = m_nWorkersSeen;
            return false;
        }
    }
    return true;
}

void CReadAhead::AdjustWorkers() {
    const std::size_t finished = m_nReadsFinished;
    m_nNextWeighing = finished + std::max<std::size_t>(kReadsWeighed, 2 * m_nWorkersSeen);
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
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_tLastWeighing).count();
    m_tLastWeighing = now;
    const bool busy = kBusyShare * cpuOfAll >= elapsed * m_nProcessors;
    const bool waiting = !busy && wall >= kWaitingFactor * cpu;
    m_bReadsWait = waiting;
    const bool computing = busy || wall < kComputingFactor * cpu;
    const std::int64_t rate = elapsed > 0 ? reads * 1'000'000'000 / elapsed : 0;

    unsigned start = 0;
    std::vector<ReadThread*> left;
    {
        auto lock = LockSoon(m_mutex);
        const unsigned staying = m_nWorkers - m_nRetiring;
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
        } else if (waiting && m_nIdle == 0 && !m_queue.Empty() && m_nUnconsumed < m_nBudget &&
                   staying < m_nMostWorkers) {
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
        for (std::size_t r = 1; r < m_arrThreads.size(); ++r) {
            ReadThread& worker = *m_arrThreads[r];
            if (worker.thread.Running() && worker.returns.bLeft) {
                left.push_back(&worker);
            }
        }
    }
    // The stacks of those that left go back now, not at the end.
    for (ReadThread* worker : left) {
        worker->thread.Join();
    }
    if (start > 0) {
        StartWorkers(start);
        m_bases.KeepForReads(m_nWorkersSeen);
        // The reads a second that the growth is judged by are counted from
        // when the new workers run: starting threads takes a while.
        m_nFinishedWeighed = m_nReadsFinished;
        m_nNextWeighing =
            m_nFinishedWeighed + std::max<std::size_t>(kReadsWeighed, 2 * m_nWorkersSeen);
        m_nReadWallNs = 0;
        m_nReadCpuNs = 0;
        m_nReadsTimed = 0;
        m_tLastWeighing = std::chrono::steady_clock::now();
    }
}

namespace {

// Frees the blocks of spent listings handed back to this worker, which
// allocated them. The requests read serve it as spares; returns the
// carriers, to be given back to the walk.
ReadRequest* FreeSpent(ReadRequest* spent, CRequestPool& pool) {
    ReadRequest* carriers = nullptr;
    while (spent != nullptr) {
        ReadRequest& request = *std::exchange(spent, spent->pNext);
        StripListing(request.listing, true);
        request.children.reset();
        request.childNames.reset();
        request.childCount = 0;
        if (request.carrier) {
            // Back to the walk with nothing of this worker's.
            std::u16string().swap(request.listing.prefix);
            request.pNext = carriers;
            carriers = &request;
        } else {
            request.pFiller = nullptr;
            request.timed = false;
            pool.Put(request);
        }
    }
    return carriers;
}

} // namespace

void CReadAhead::ServeQueue(ReadThread& worker) {
    ReadRequest* request = nullptr;
    ReadRequest* freed = nullptr;
    std::unique_lock<std::mutex> lock;
    bool shortage = false;
    unsigned reads = 0;
    for (;;) {
        if (request != nullptr) {
            // A worker's first reads all, so that a walk that has just added
            // workers weighs them soon.
            request->timed = reads < kTimedEvery || reads % m_nTimedEvery == 0;
            ++reads;
            const auto wallBefore = request->timed ? std::chrono::steady_clock::now()
                                                   : std::chrono::steady_clock::time_point();
            const std::chrono::nanoseconds cpuBefore =
                request->timed ? ThreadCpuTime() : std::chrono::nanoseconds();
            try {
                Fill(*request, worker);
            } catch (const std::bad_alloc&) {
                worker.search.Close();
                if (request->pOwnBase != nullptr) {
                    request->pOwnBase->base.Close();
                }
                request->shortage = true;
            }
            if (request->shortage) {
                // Left to the walk, as if never read; this worker stops, so
                // that the others and the walk have the descriptors or the
                // memory.
                StripListing(request->listing, true);
                request->bytes = 0;
                shortage = true;
            }
            if (request->timed) {
                request->wallNs = (std::chrono::steady_clock::now() - wallBefore).count();
                request->cpuNs = (ThreadCpuTime() - cpuBefore).count();
            }
            request->pFiller = &worker.returns;
            m_completions.Push(*request);
        }
        m_completions.GiveBack(std::exchange(freed, nullptr));
        lock = LockSoon(m_mutex);
        if (request != nullptr) {
            request = nullptr;
            --m_nReading;
            // The walk set this under the lock before it waited, and waits
            // for anything on the completion list, or, short of descriptors,
            // for m_nReading to fall. (Every notification is
            // made with the lock given back: a wake is a system call, too
            // long to make the others wait for.)
            if (m_bWalkWaits) {
                lock.unlock();
                m_cvCompleted.notify_one();
                lock = LockSoon(m_mutex);
            }
        }
        if (shortage) {
            break;
        }
        ++m_nIdle;
        m_cvWork.wait(lock, [this] {
            return m_bStop || m_nRetiring > 0 || (!m_queue.Empty() && RoomToRead());
        });
        --m_nIdle;
        if (m_bStop || StopAsked()) {
            break;
        }
        if (m_nRetiring > 0) {
            --m_nRetiring;
            break;
        }
        request = m_queue.PopEarliest();
        ++m_nReading;
        const bool wakeNext = !m_queue.Empty() && m_nIdle != 0;
        ReadRequest* spent = std::exchange(worker.returns.pFirst, nullptr);
        lock.unlock();
        if (wakeNext) {
            m_cvWork.notify_one();
        }
        freed = FreeSpent(spent, worker.requests);
    }
    --m_nWorkers;
    m_nRetiring = std::min(m_nRetiring, m_nWorkers);
    // What is spent from now on the walk frees itself; what came before,
    // here.
    worker.returns.bLeft = true;
    ReadRequest* spent = std::exchange(worker.returns.pFirst, nullptr);
    lock.unlock();
    m_completions.GiveBack(FreeSpent(spent, worker.requests));
}

void CReadAhead::StopWorkers() {
    {
        auto lock = LockSoon(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (const std::unique_ptr<ReadThread>& worker : m_arrThreads) {
        worker->thread.Join();
    }
}

void CReadAhead::GoAlone() {
    // The workers go, with their stacks and what they hold, and the walk
    // goes on alone, reading again whatever was queued or read for it;
    // only when it cannot is the shortage its caller's.
    StopWorkers();
    m_bAlone = true;
    EndPending(0);
    ReadRequest* completed = m_completions.TakeAll();
    {
        auto lock = LockSoon(m_mutex);
        HandOver();
        while (!m_queue.Empty()) {
            ReadRequest* queued = m_queue.PopEarliest();
            queued->pNext = completed;
            completed = queued;
        }
    }
    FreeLeftovers();
    while (completed != nullptr) {
        ReadRequest& request = *std::exchange(completed, completed->pNext);
        if (request.pNode != nullptr) {
            request.pNode->pRequest = nullptr;
        }
        GiveBackPlaces(request);
        StripListing(request.listing, true);
        Recycle(request);
    }
}
