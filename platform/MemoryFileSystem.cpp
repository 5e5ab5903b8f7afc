/*
 * Holds a whole file system in two ordered containers keyed by normalised path: a map from each
 * file path to a shared node with its bytes and time, and a set of folder paths. Path arguments
 * pass through one normalising step, so two spellings of a path reach the same entry. An open
 * handle shares its node with the map, so renaming or removing a file changes only the map and the
 * handle goes on with the bytes it opened. Creations and writes advance one clock owned by the
 * file system, to which handles point, so the file system must outlive every handle that writes.
 */
#include "MemoryFileSystem.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace {

class MemoryFile : public IFile {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::Node> node, bool writable, bool append,
               int64_t* clock)
        : node_(std::move(node)), writable_(writable), append_(append), clock_(clock) {}

    int64_t Read(void* buffer, size_t size) override {
        // A handle opened for writing cannot read, and a closed one has no node.
        if (!node_ || writable_) return -1;
        const std::string& b = node_->bytes;
        // A seek or a truncation through another handle can leave the position past the end;
        // testing it first keeps the subtraction below from wrapping around.
        if (position_ >= b.size()) return 0;
        const size_t n = std::min(size, b.size() - position_);
        std::memcpy(buffer, b.data() + position_, n);
        position_ += n;
        return static_cast<int64_t>(n);
    }

    bool Write(const void* data, size_t size) override {
        if (!node_ || !writable_) return false;
        std::string& b = node_->bytes;
        // The end is looked up again at each write, so an earlier Seek has no effect on an append
        // handle and two of them on one file do not overwrite each other.
        if (append_) position_ = b.size();
        if (position_ > b.size()) b.resize(position_, '\0');  // a seek past the end leaves a hole
        // Overwrites what overlaps and grows the file by the rest: with 10 bytes, position 8 and
        // size 5, the last 2 bytes give way to 5 and the file has 13.
        b.replace(position_, std::min(size, b.size() - position_), static_cast<const char*>(data),
                  size);
        position_ += size;
        node_->modified = ++*clock_;
        return true;
    }

    bool Sync() override { return node_ != nullptr; }

    bool Close() override {
        // Without a node every other call reports failure. The bytes themselves live on while the
        // map or another handle shares them.
        node_.reset();
        return true;
    }

    bool Seek(int64_t offset) override {
        if (!node_ || offset < 0) return false;
        position_ = static_cast<size_t>(offset);
        return true;
    }

    int64_t Size() override { return node_ ? static_cast<int64_t>(node_->bytes.size()) : -1; }

  private:
    std::shared_ptr<MemoryFileSystem::Node> node_;
    bool writable_ = false;
    bool append_ = false;
    int64_t* clock_ = nullptr;
    size_t position_ = 0;
};

}  // namespace

// Starts at the present time in seconds, then moves by one per change, so times order the changes
// but do not measure real time.
MemoryFileSystem::MemoryFileSystem() : clock_(static_cast<int64_t>(std::time(nullptr))) {
    folders_.insert("/");
}

// Turns "//a//b/" into "/a/b" and leaves "/" as it is. Working byte by byte is sound for
// Shift-JIS, whose second bytes start at 0x40 and so cannot be '/'.
std::string MemoryFileSystem::Normal(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool MemoryFileSystem::ParentIsDirectory(const std::string& normal) const {
    const size_t slash = normal.rfind('/');
    if (slash == std::string::npos) return false;  // relative names have no folder here
    return folders_.count(slash == 0 ? std::string("/") : normal.substr(0, slash)) > 0;
}

void MemoryFileSystem::SetFile(const std::string& path, std::string_view bytes) {
    const std::string p = Normal(path);
    // The search starts after the root slash and stops at the last one: "/a/b/c" adds "/a" and
    // "/a/b", but not the file's own name.
    for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
        folders_.insert(p.substr(0, slash));
    // A new node, not the old one refilled: handles already open keep the earlier bytes, whereas
    // Create empties the node they share.
    auto node = std::make_shared<Node>();
    node->bytes.assign(bytes.data(), bytes.size());
    node->modified = ++clock_;
    files_[p] = std::move(node);
}

void MemoryFileSystem::Clear() {
    files_.clear();
    folders_.clear();
    // The root has to come back, or no later file or folder would find a parent. The clock is not
    // reset, so later files still count as newer.
    folders_.insert("/");
}

std::unique_ptr<IFile> MemoryFileSystem::OpenRead(const std::string& path) {
    const auto it = files_.find(Normal(path));
    if (it == files_.end()) return nullptr;
    return std::make_unique<MemoryFile>(it->second, false, false, &clock_);
}

std::unique_ptr<IFile> MemoryFileSystem::OpenWrite(const std::string& path, bool append) {
    const std::string p = Normal(path);
    // Must come before the lookup below, which inserts an entry for a missing name.
    if (folders_.count(p) || !ParentIsDirectory(p)) return nullptr;
    auto& node = files_[p];
    if (!node) {
        node = std::make_shared<Node>();
        node->modified = ++clock_;
    } else if (!append) {
        // Truncation is seen by every handle of the file, as O_TRUNC is.
        node->bytes.clear();
        node->modified = ++clock_;
    }
    return std::make_unique<MemoryFile>(node, true, append, &clock_);
}

std::unique_ptr<IFile> MemoryFileSystem::Create(const std::string& path) {
    return OpenWrite(path, false);
}

std::unique_ptr<IFile> MemoryFileSystem::OpenAppend(const std::string& path) {
    return OpenWrite(path, true);
}

bool MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
    const std::string f = Normal(from);
    const std::string t = Normal(to);
    // Without this, a folder with contents could not be renamed to itself, as it would be refused
    // as a target that is not empty.
    if (f == t) return Exists(f);
    if (!ParentIsDirectory(t)) return false;
    const auto it = files_.find(f);
    if (it != files_.end()) {
        if (folders_.count(t)) return false;
        auto node = it->second;
        files_.erase(it);
        files_[t] = std::move(node);
        return true;
    }
    // A folder moves with everything in it, over nothing or an empty folder, never into itself.
    if (!folders_.count(f) || files_.count(t) || t.compare(0, f.size() + 1, f + "/") == 0)
        return false;
    // RemoveDirectory refuses a folder with contents, and nothing has moved yet, so a refusal
    // leaves everything as it was.
    if (folders_.count(t) && !RemoveDirectory(t)) return false;
    const std::string prefix = f + "/";
    // Names are collected before any is changed, since erasing and inserting during the walk would
    // disturb the iteration.
    std::vector<std::string> folders{f};
    for (auto i = folders_.lower_bound(prefix);
         i != folders_.end() && i->compare(0, prefix.size(), prefix) == 0; ++i)
        folders.push_back(*i);
    for (const std::string& name : folders) {
        folders_.erase(name);
        // Only the leading part changes: moving "/a" to "/b" turns "/a/x" into "/b/x". The slash
        // in the prefix keeps "/ab" out of the move.
        folders_.insert(t + name.substr(f.size()));
    }
    std::vector<std::string> files;
    for (auto i = files_.lower_bound(prefix);
         i != files_.end() && i->first.compare(0, prefix.size(), prefix) == 0; ++i)
        files.push_back(i->first);
    for (const std::string& name : files) {
        auto node = files_[name];
        files_.erase(name);
        files_[t + name.substr(f.size())] = std::move(node);
    }
    return true;
}

bool MemoryFileSystem::Exchange(const std::string& a, const std::string& b) {
    // Two files swap; anything else is left to the caller's two renames.
    const auto x = files_.find(Normal(a));
    const auto y = files_.find(Normal(b));
    if (x == files_.end() || y == files_.end()) return false;
    // Only the nodes change places, so modification times travel with the bytes and open handles
    // are unaffected.
    std::swap(x->second, y->second);
    return true;
}

bool MemoryFileSystem::Remove(const std::string& path) {
    return files_.erase(Normal(path)) > 0;
}

bool MemoryFileSystem::Exists(const std::string& path) {
    const std::string p = Normal(path);
    return files_.count(p) > 0 || folders_.count(p) > 0;
}

bool MemoryFileSystem::IsDirectory(const std::string& path) {
    return folders_.count(Normal(path)) > 0;
}

bool MemoryFileSystem::MakeDirectory(const std::string& path) {
    const std::string p = Normal(path);
    if (folders_.count(p)) return true;
    if (files_.count(p) || !ParentIsDirectory(p)) return false;
    folders_.insert(p);
    return true;
}

bool MemoryFileSystem::RemoveDirectory(const std::string& path) {
    const std::string p = Normal(path);
    if (p == "/" || !folders_.count(p)) return false;
    // A folder is empty when nothing sorts right after "p/" with that prefix.
    const std::string prefix = p + "/";
    // The search begins at "p/" and not just after "p", because names such as "/a-b" sort between
    // "/a" and "/a/".
    const auto folder = folders_.lower_bound(prefix);
    if (folder != folders_.end() && folder->compare(0, prefix.size(), prefix) == 0) return false;
    const auto file = files_.lower_bound(prefix);
    if (file != files_.end() && file->first.compare(0, prefix.size(), prefix) == 0) return false;
    folders_.erase(p);
    return true;
}

bool MemoryFileSystem::ModifiedTime(const std::string& path, int64_t& seconds) {
    const auto it = files_.find(Normal(path));
    // Folders carry no time, so they fail here like missing files.
    if (it == files_.end()) return false;
    seconds = it->second->modified;
    return true;
}

bool MemoryFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>& entries) {
    entries.clear();
    const std::string p = Normal(path);
    if (!folders_.count(p)) return false;
    // The root already ends in '/'; a second one would match no stored path.
    const std::string prefix = p == "/" ? p : p + "/";
    // True for immediate children only: under "/a/", "/a/b" passes and "/a/b/c" does not. The size
    // test drops the root from its own listing.
    auto direct = [&](const std::string& name) {
        return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
               name.find('/', prefix.size()) == std::string::npos;
    };
    for (auto it = folders_.lower_bound(prefix); it != folders_.end(); ++it) {
        // Paths with the prefix lie side by side in sorted order, so the first mismatch ends the
        // walk.
        if (it->compare(0, prefix.size(), prefix) != 0) break;
        if (direct(*it)) entries.push_back({it->substr(prefix.size()), true});
    }
    for (auto it = files_.lower_bound(prefix); it != files_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0) break;
        if (direct(it->first)) entries.push_back({it->first.substr(prefix.size()), false});
    }
    return true;
}
