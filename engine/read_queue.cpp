// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/read_queue.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

std::size_t CReadQueue::Insert(ReadNode& node) {
    // The children follow one another in walk order, with no queued node
    // between them (none lies below node yet): they go in as one block,
    // after the queued nodes that come later and before those that come
    // earlier, which are few and at the end.
    const auto readAhead = [](const std::unique_ptr<ReadNode>& child) {
        return !child->throughLink &&
               child->state.load(std::memory_order_relaxed) == ReadNode::State::Idle;
    };
    const auto first = std::find_if(node.children.begin(), node.children.end(), readAhead);
    if (first == node.children.end()) {
        return 0;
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
        return 0;
    }
    std::size_t slot = at;
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        if (readAhead(*child)) {
            m_arrQueued[slot++] = child->get();
            (*child)->state.store(ReadNode::State::Queued, std::memory_order_relaxed);
        }
    }
    return queued;
}

ReadNode* CReadQueue::PopEarliest() {
    ReadNode* node = m_arrQueued.back();
    m_arrQueued.pop_back();
    node->state.store(ReadNode::State::Reading, std::memory_order_relaxed);
    return node;
}

void CReadQueue::Withdraw(ReadNode& node) {
    m_arrQueued.erase(std::find(m_arrQueued.begin(), m_arrQueued.end(), &node));
    node.state.store(ReadNode::State::Idle, std::memory_order_relaxed);
}

void CReadQueue::Claim(ReadNode& node) {
    // The walk's next node is nearly always the earliest queued.
    const auto queued = std::find(m_arrQueued.rbegin(), m_arrQueued.rend(), &node);
    if (queued != m_arrQueued.rend()) {
        m_arrQueued.erase(std::next(queued).base());
    }
    node.state.store(ReadNode::State::Reading, std::memory_order_relaxed);
}
