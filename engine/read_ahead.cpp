// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/read_ahead.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "engine/path_separator.h"

struct CReadAhead::Node {
    enum class State { Idle, Queued, Reading, Done };

    Node* parent = nullptr;
    std::uint32_t depth = 0;
    std::size_t index = 0; // among the parent's children, in walk order
    bool throughLink = false;
    std::atomic<State> state{State::Idle};
    bool readByWalk = false;
    bool expanded = false;
    std::size_t bytes = 0; // counted as unconsumed until Release
    DirListing listing;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// What a listing and the nodes made for it hold, roughly: the text, a view a
// string, and each child's path.
std::size_t BytesOf(const std::vector<std::u16string_view>& list) {
    std::size_t bytes = list.size() * sizeof(std::u16string_view);
    for (std::u16string_view entry : list) {
        bytes += (entry.size() + 1) * sizeof(char16_t);
    }
    return bytes;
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

std::u16string_view CReadAhead::CTextBank::Store(std::u16string_view text) {
    // 256 KiB: past the size the C library's heap maps by itself, and little
    // to leave unused at the end of a walk.
    constexpr std::size_t kBlockUnits = std::size_t{1} << 17;
    if (text.size() + 1 > m_nFree) {
        const std::size_t units = std::max(kBlockUnits, text.size() + 1);
        m_arrBlocks.reserve(m_arrBlocks.size() + 1);
        m_arrBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
        m_pFree = m_arrBlocks.back().get();
        m_nFree = units;
    }
    char16_t* start = m_pFree;
    std::copy(text.begin(), text.end(), start);
    start[text.size()] = u'\0';
    m_pFree += text.size() + 1;
    m_nFree -= text.size() + 1;
    return {start, text.size()};
}

CReadAhead::CReadAhead(std::u16string startPrefix, unsigned workers, Reader reader, bool fullPath,
                       std::size_t budgetBytes)
    : m_fnRead(std::move(reader)), m_bFullPath(fullPath), m_nBudget(budgetBytes),
      m_pRoot(std::make_unique<Node>()) {
    m_pRoot->listing.prefix = std::move(startPrefix);
    m_arrReaders.reserve(workers + 1);
    for (unsigned i = 0; i <= workers; ++i) {
        m_arrReaders.push_back(std::make_unique<ReaderState>());
    }
    KeepStartAsBase(*m_arrReaders.back());
    m_arrWorkers.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        try {
            ReaderState* state = m_arrReaders[i].get();
            m_arrWorkers.emplace_back([this, state] { Work(*state); });
        } catch (const std::system_error&) {
            // The walk reads whatever no worker takes up, so fewer workers
            // only make it slower.
            break;
        } catch (...) {
            // A thread left joinable would end the process.
            Stop();
            throw;
        }
    }
}

CReadAhead::~CReadAhead() {
    Stop();
}

void CReadAhead::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    for (std::thread& worker : m_arrWorkers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void CReadAhead::HandOver(StringList& files, StringList& dirs) {
    Stop();
    for (const std::unique_ptr<ReaderState>& reader : m_arrReaders) {
        files.AdoptBlocks(std::move(reader->files.m_arrBlocks));
        dirs.AdoptBlocks(std::move(reader->dirs.m_arrBlocks));
    }
}

CReadAhead::Node& CReadAhead::Start() {
    return *m_pRoot;
}

void CReadAhead::KeepStartAsBase(ReaderState& reader) {
    // Nobody writes the start's path after construction.
    if (reader.search.Open(m_pRoot->listing.prefix)) {
        reader.search.Descend();
    }
}

DirListing& CReadAhead::Take(Node& node) {
    for (;;) {
        if (m_bFailed.load(std::memory_order_acquire)) {
            std::lock_guard lock(m_mutex);
            std::rethrow_exception(m_pError);
        }
        const Node::State state = node.state.load(std::memory_order_acquire);
        if (state == Node::State::Done) {
            if (node.listing.opened || node.readByWalk) {
                return node.listing;
            }
            // A worker could not open it; it may only have been short of
            // descriptors, which the walk is not. Nobody else touches it now.
            ReadHere(node);
            continue;
        }
        if (state == Node::State::Reading) {
            // Rather than wait for a worker, read what it would read next.
            if (Node* next = ClaimNext(); next != nullptr) {
                ReadHere(*next);
                continue;
            }
            std::unique_lock lock(m_mutex);
            m_pAwaited = &node;
            m_cvDone.wait(lock, [&] {
                return m_pError ||
                       node.state.load(std::memory_order_relaxed) != Node::State::Reading;
            });
            m_pAwaited = nullptr;
            continue;
        }
        bool claimed = false;
        {
            std::lock_guard lock(m_mutex);
            const Node::State now = node.state.load(std::memory_order_relaxed);
            if (now == Node::State::Idle || now == Node::State::Queued) {
                // The walk's next node is nearly always the earliest queued.
                const auto queued = std::find(m_arrQueued.rbegin(), m_arrQueued.rend(), &node);
                if (queued != m_arrQueued.rend()) {
                    m_arrQueued.erase(std::next(queued).base());
                }
                node.state.store(Node::State::Reading, std::memory_order_relaxed);
                claimed = true;
            }
        }
        if (claimed) {
            ReadHere(node);
        }
    }
}

CReadAhead::Node* CReadAhead::ClaimNext() {
    std::lock_guard lock(m_mutex);
    if (m_arrQueued.empty() || m_nUnconsumed.load(std::memory_order_relaxed) >= m_nBudget) {
        return nullptr;
    }
    return PopEarliest();
}

CReadAhead::Node* CReadAhead::PopEarliest() {
    Node* node = m_arrQueued.back();
    m_arrQueued.pop_back();
    node->state.store(Node::State::Reading, std::memory_order_relaxed);
    return node;
}

void CReadAhead::ReadHere(Node& node) {
    node.readByWalk = true;
    const std::size_t bytes = Read(*m_arrReaders.back(), node);
    std::lock_guard lock(m_mutex);
    Finish(node, bytes);
}

CReadAhead::Node* CReadAhead::Child(Node& node, std::size_t index) {
    return index < node.children.size() ? node.children[index].get() : nullptr;
}

std::size_t CReadAhead::ChildCount(const Node& node) {
    return node.children.size();
}

void CReadAhead::Expand(Node& node) {
    if (node.expanded) {
        return;
    }
    MakeChildren(node);
    std::lock_guard lock(m_mutex);
    Publish(node);
}

void CReadAhead::Release(Node& node) {
    // Workers that stopped at the budget are woken only once a quarter of it is
    // free again: waking them for every listing taken up cost the walk, the
    // one thread that every other waits for, more than anything it does.
    const std::size_t lowWater = m_nBudget / 4 * 3;
    const std::size_t before = m_nUnconsumed.fetch_sub(node.bytes, std::memory_order_relaxed);
    const bool wake = before >= lowWater && before - node.bytes < lowWater;
    node.bytes = 0;
    std::vector<std::u16string_view>().swap(node.listing.fileViews);
    std::vector<std::u16string_view>().swap(node.listing.dirViews);
    if (wake) {
        // Under the lock, so that a worker about to wait sees the new figure.
        std::lock_guard lock(m_mutex);
        m_cvWork.notify_all();
    }
}

void CReadAhead::Free(Node& parent, std::size_t index) {
    parent.children[index].reset();
}

void CReadAhead::Work(ReaderState& reader) {
    try {
        KeepStartAsBase(reader);
        Node* node = nullptr;
        std::size_t bytes = 0;
        for (;;) {
            if (node != nullptr) {
                bytes = Read(reader, *node);
            }
            std::unique_lock lock(m_mutex);
            if (node != nullptr) {
                Finish(*node, bytes);
            }
            ++m_nIdle;
            m_cvWork.wait(lock, [this] {
                return m_bStop || (!m_arrQueued.empty() &&
                                   m_nUnconsumed.load(std::memory_order_relaxed) < m_nBudget);
            });
            --m_nIdle;
            if (m_bStop) {
                return;
            }
            node = PopEarliest();
        }
    } catch (...) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_pError) {
                m_pError = std::current_exception();
            }
            m_bStop = true;
            m_bFailed.store(true, std::memory_order_release);
        }
        m_cvWork.notify_all();
        m_cvDone.notify_all();
    }
}

std::size_t CReadAhead::Read(ReaderState& reader, Node& node) {
    DirListing& listing = node.listing;
    listing.opened = false;
    listing.links.clear();
    listing.fileViews.clear();
    listing.dirViews.clear();
    std::swap(listing.files, reader.scratchFiles);
    std::swap(listing.dirs, reader.scratchDirs);
    m_fnRead(reader.search, listing);
    // The text moves to the banks, and the lists go back to the reader.
    listing.fileViews.reserve(listing.files.Count());
    for (std::u16string_view entry : listing.files) {
        listing.fileViews.push_back(reader.files.Store(entry));
    }
    listing.dirViews.reserve(listing.dirs.Count());
    for (std::u16string_view entry : listing.dirs) {
        listing.dirViews.push_back(reader.dirs.Store(entry));
    }
    listing.files.Clear();
    listing.dirs.Clear();
    std::swap(listing.files, reader.scratchFiles);
    std::swap(listing.dirs, reader.scratchDirs);

    bool enters = listing.opened && !node.throughLink;
    for (const Node* above = node.parent; enters && above != nullptr; above = above->parent) {
        // A directory on its own path is listed but never entered.
        enters = !(above->listing.identity == listing.identity);
    }
    if (enters) {
        MakeChildren(node);
    }
    std::size_t bytes = BytesOf(listing.fileViews) + BytesOf(listing.dirViews);
    for (const std::unique_ptr<Node>& child : node.children) {
        bytes += sizeof(Node) + child->listing.prefix.size() * sizeof(char16_t);
    }
    return bytes;
}

void CReadAhead::Finish(Node& node, std::size_t bytes) {
    m_nUnconsumed.fetch_add(bytes - node.bytes, std::memory_order_relaxed);
    node.bytes = bytes;
    if (node.expanded) {
        Publish(node);
    }
    node.state.store(Node::State::Done, std::memory_order_release);
    if (m_pAwaited == &node) {
        m_cvDone.notify_one();
    }
}

void CReadAhead::MakeChildren(Node& node) {
    const DirListing& listing = node.listing;
    std::vector<std::unique_ptr<Node>> children;
    children.reserve(listing.dirViews.size());
    for (std::size_t i = 0; i < listing.dirViews.size(); ++i) {
        auto child = std::make_unique<Node>();
        child->parent = &node;
        child->depth = node.depth + 1;
        child->index = i;
        child->throughLink = listing.LinkTargetOf(i) != nullptr;
        std::u16string& prefix = child->listing.prefix;
        const std::u16string_view entry = listing.dirViews[i];
        prefix.reserve((m_bFullPath ? 0 : listing.prefix.size()) + entry.size() + 1);
        if (!m_bFullPath) {
            prefix.append(listing.prefix);
        }
        prefix.append(entry);
        prefix.push_back(kPathSeparator);
        children.push_back(std::move(child));
    }
    node.children = std::move(children);
    node.expanded = true;
}

void CReadAhead::Publish(Node& node) {
    // The children follow one another in walk order, with no queued node
    // between them (none lies below node yet): they go in as one block,
    // after the queued nodes that come later and before those that come
    // earlier, which are few and at the end.
    const auto first =
        std::find_if(node.children.begin(), node.children.end(), [](const auto& child) {
            return !child->throughLink &&
                   child->state.load(std::memory_order_relaxed) == Node::State::Idle;
        });
    if (first == node.children.end()) {
        return;
    }
    std::size_t at = m_arrQueued.size();
    while (at > 0 && WalkOrder()(m_arrQueued[at - 1], first->get())) {
        --at;
    }
    std::size_t queued = 0;
    // A link is not read ahead: the walk decides, when it comes to it,
    // whether it is entered at all.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        if (!(*child)->throughLink &&
            (*child)->state.load(std::memory_order_relaxed) == Node::State::Idle) {
            ++queued;
        }
    }
    m_arrQueued.insert(m_arrQueued.begin() + static_cast<std::ptrdiff_t>(at), queued, nullptr);
    std::size_t slot = at;
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        if (!(*child)->throughLink &&
            (*child)->state.load(std::memory_order_relaxed) == Node::State::Idle) {
            m_arrQueued[slot++] = child->get();
            (*child)->state.store(Node::State::Queued, std::memory_order_relaxed);
        }
    }
    // Workers held back by the budget would only go back to sleep.
    if (m_nUnconsumed.load(std::memory_order_relaxed) >= m_nBudget) {
        return;
    }
    for (std::size_t i = 0; i < std::min(queued, m_nIdle); ++i) {
        m_cvWork.notify_one();
    }
}
