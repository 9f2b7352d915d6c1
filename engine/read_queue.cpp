// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/read_queue.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

ReadRequest& CRequestPool::Take() {
    if (m_pSpare == nullptr) {
        m_arrMade.push_back(std::make_unique<ReadRequest>());
        return *m_arrMade.back();
    }
    return *std::exchange(m_pSpare, m_pSpare->pNext);
}

void CRequestPool::Put(ReadRequest& request) {
    request.pNext = m_pSpare;
    m_pSpare = &request;
}

bool CReadQueue::Insert(std::span<ReadRequest* const> block) {
    if (block.empty()) {
        return true;
    }
    // Siblings follow one another in walk order, with no queued request
    // between them (none lies below their parent yet): they go in as one
    // block, after the queued ones that come later and before those that
    // come earlier. Those that come earlier are at the end: often none, but
    // at times thousands, as reads come back in no set order.
    const ReadNode* const first = block.front()->pNode;
    const WalkOrder earlier;
    std::size_t at = m_arrQueued.size();
    if (at > 0 && earlier(m_arrQueued[at - 1]->pNode, first)) {
        at =
            static_cast<std::size_t>(std::partition_point(m_arrQueued.begin(), m_arrQueued.end(),
                                                          [&](const ReadRequest* queued) {
                                                              return !earlier(queued->pNode, first);
                                                          }) -
                                     m_arrQueued.begin());
    }
    try {
        m_arrQueued.insert(m_arrQueued.begin() + static_cast<std::ptrdiff_t>(at), block.rbegin(),
                           block.rend());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ReadRequest* CReadQueue::PopEarliest() {
    ReadRequest* request = m_arrQueued.back();
    m_arrQueued.pop_back();
    request->state = ReadRequest::State::Reading;
    return request;
}

void CReadQueue::Withdraw(ReadRequest& request) {
    // The walk's next directory is nearly always the earliest queued.
    const auto queued = std::find(m_arrQueued.rbegin(), m_arrQueued.rend(), &request);
    m_arrQueued.erase(std::next(queued).base());
}

void CCompletionList::Push(ReadRequest& request) {
    // Counted first: a worker that weighs the budget sees them at once.
    m_nBytes.fetch_add(request.bytes, std::memory_order_relaxed);
    PushChain(&request, &request);
}

void CCompletionList::GiveBack(ReadRequest* returned) {
    if (returned == nullptr) {
        return;
    }
    ReadRequest* last = returned;
    for (;; last = last->pNext) {
        last->state = ReadRequest::State::Returned;
        if (last->pNext == nullptr) {
            break;
        }
    }
    PushChain(returned, last);
}

void CCompletionList::PushChain(ReadRequest* first, ReadRequest* last) {
    ReadRequest* head = m_pFirst.load(std::memory_order_relaxed);
    do {
        last->pNext = head;
    } while (!m_pFirst.compare_exchange_weak(head, first, std::memory_order_release,
                                             std::memory_order_relaxed));
}

ReadRequest* CCompletionList::TakeAll() {
    if (!Any()) {
        return nullptr;
    }
    return m_pFirst.exchange(nullptr, std::memory_order_acquire);
}
