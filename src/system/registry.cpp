/*
 * Keeps typed values in a tree of keys, stored as one text file per root. Every read parses the
 * whole file into a fresh Node tree and searches that, without taking the lock; it relies on Store
 * swapping files by rename. Every change goes through Modify, which checks access, makes the
 * folder, locks, loads, applies a callback and stores the tree. Since the tree is read again under
 * the lock, changes by several processes follow one another instead of overwriting each other. Key
 * and value names match without regard to ASCII case.
 */
#include "system/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

// File form, one file per root:
//   [SOFTWARE\Vendor\Key]
//   ValueName=sz:text
//   Count=int:42
// Names and texts are percent-encoded where they hold '%', control characters or (in value
// names) '=', '[' and ';'; a section "[]" holds the values of the root itself.

namespace tervane::system {

namespace {

// Does not depend on the locale and leaves bytes above 0x7F alone, so names differing in the case
// of a non-ASCII letter are different names.
char AsciiLowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Gives the map key for child nodes. It must fold exactly as SameName compares, or keys and values
// would follow different rules.
std::string Fold(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded)
        c = AsciiLowerChar(c);
    return folded;
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i]))
            return false;
    }
    return true;
}

// The percent sign is encoded too, so that Decode gives back the exact text. Encoding line breaks
// keeps each value on one line. In a value name '=' would end the name early, and a leading '[' or
// ';' would make the line a header or a comment. The name a=b becomes a%3Db.
std::string Encode(const std::string& text, bool isValueName)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the test for control
        // characters and give a negative index into kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '%' || c < 0x20 || c == 0x7F ||
            (isValueName && (c == '=' || c == '[' || c == ';'))) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A percent sign without two hex digits after it stays as it is, so a hand-written 100% reads as
// 100%. For %3D the result is 3 * 16 + 13 = 61, the '=' character.
std::string Decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits a key path at backslashes; empty parts from leading, trailing or doubled separators
// are dropped. A NUL anywhere makes the path invalid.
bool SplitKey(const std::string& key, std::vector<std::string>& parts)
{
    // An empty key, or one of backslashes only, leaves parts empty, which FindNode and MakeNode
    // take as the root itself.
    parts.clear();
    if (key.find('\0') != std::string::npos)
        return false;
    std::string part;
    for (char c : key) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return true;
}

// Children are ordered by folded name, while Values keep the order in which they were added. Name
// holds the spelling to show and to write.
struct Node
{
    std::string Name;
    std::map<std::string, Node> Children; // by folded name
    std::vector<RegistryValue> Values;

    Node* Child(const std::string& name)
    {
        auto it = Children.find(Fold(name));
        return it == Children.end() ? nullptr : &it->second;
    }
    // The first spelling wins: asking for SOFTWARE when Software exists returns that node with its
    // name unchanged.
    Node& ChildOrNew(const std::string& name)
    {
        auto [it, inserted] = Children.try_emplace(Fold(name));
        if (inserted)
            it->second.Name = name;
        return it->second;
    }
    // The pointer goes stale as soon as Values grows or shrinks.
    RegistryValue* Value(const std::string& name)
    {
        for (RegistryValue& value : Values) {
            if (SameName(value.Name, name))
                return &value;
        }
        return nullptr;
    }
};

// Creates nothing, so reads and deletions of a missing key do not bring it into being.
Node* FindNode(Node& root, const std::vector<std::string>& parts)
{
    Node* node = &root;
    for (const std::string& part : parts) {
        node = node->Child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// Creates each missing key on the way down, not just the last one.
Node& MakeNode(Node& root, const std::vector<std::string>& parts)
{
    Node* node = &root;
    for (const std::string& part : parts)
        node = &node->ChildOrNew(part);
    return *node;
}

// Splits at the first '=', which is enough because Encode leaves none in a name; the text after it
// may hold more. On false, value may be partly filled and must not be used.
bool ParseValueLine(const std::string& line, RegistryValue& value)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    value.Name = Decode(line.substr(0, equals));
    const std::string rest = line.substr(equals + 1);
    if (rest.rfind("sz:", 0) == 0) {
        value.Type = RegistryValueType::String;
        value.Text = Decode(rest.substr(3));
        return true;
    }
    if (rest.rfind("int:", 0) == 0) {
        value.Type = RegistryValueType::Integer;
        const std::string digits = rest.substr(4);
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(digits.c_str(), &end, 10);
        // strtoll reports overflow through errno and stops at the first character it cannot use,
        // so 42x is rejected. The empty case needs its own test, as there end already points at
        // the closing NUL.
        if (digits.empty() || errno != 0 || *end != '\0')
            return false;
        value.Number = number;
        return true;
    }
    return false;
}

// Lines it cannot read are skipped without an error. They and the comments are not kept in the
// tree, so the next Store drops them from the file. Values before the first header belong to the
// root.
void Parse(std::istream& in, Node& root)
{
    Node* current = &root;
    std::string line;
    std::vector<std::string> parts;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The last bracket closes the header because Encode leaves ']' as it is: [A]b] names
            // the key A]b.
            const size_t close = line.rfind(']');
            if (close == std::string::npos || close == 0) {
                current = nullptr; // a broken header: skip its lines
                continue;
            }
            SplitKey(Decode(line.substr(1, close - 1)), parts);
            current = &MakeNode(root, parts);
            continue;
        }
        RegistryValue value;
        if (!current || !ParseValueLine(line, value))
            continue;
        // For a repeated name the last line wins, spelling included, but stays in the first one's
        // place. This keeps names unique within a key.
        if (RegistryValue* existing = current->Value(value.Name))
            *existing = value;
        else
            current->Values.push_back(value);
    }
}

void Serialize(const Node& node, const std::string& path, std::ostream& out)
{
    const bool isRoot = path.empty() && node.Name.empty();
    // A key with children but no values gets no section, since its children's paths bring it back
    // on loading. An empty key without children needs its bare header or it would be lost. If only
    // B in A\B has values, the file holds just [A\B].
    if (!node.Values.empty() || (!isRoot && node.Children.empty())) {
        out << '[' << Encode(path, false) << "]\n";
        for (const RegistryValue& value : node.Values) {
            out << Encode(value.Name, true) << '=';
            if (value.Type == RegistryValueType::String)
                out << "sz:" << Encode(value.Text, false) << '\n';
            else
                out << "int:" << value.Number << '\n';
        }
        out << '\n';
    }
    for (const auto& [folded, child] : node.Children)
        Serialize(child, path.empty() ? child.Name : path + '\\' + child.Name, out);
}

// Follows symbolic links and counts any failure of stat as "not there", a folder that may not be
// searched included.
bool PathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Makes the parents first: for /a/b/c with only /a present it creates /a/b, then /a/b/c. On
// failure errno is left for Modify to read.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty() || PathExists(folder))
        return true;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may create the folder between the check and
    // this call.
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Reads a root's file into a tree; a missing file is an empty tree.
RegistryResult Load(const std::string& file, Node& root)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // A file that exists but cannot be opened must be an error. Taken as an empty tree, it
        // would let the next change replace all its content with a single key.
        return PathExists(file) ? RegistryResult::IoError : RegistryResult::Ok;
    }
    Parse(in, root);
    // Reaching the end sets only the eof and fail bits; bad marks a real read error, after which
    // the tree may be incomplete and must not be stored.
    return in.bad() ? RegistryResult::IoError : RegistryResult::Ok;
}

// write may take fewer bytes than asked, so the loop goes on from done until all are written.
bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // taking nothing would otherwise be retried for ever
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the file by writing a temporary file beside it and renaming it over the old one, so
// that a reader sees either the old or the new content and a crash leaves no half file.
RegistryResult Store(const std::string& file, const Node& root)
{
    std::ostringstream out;
    out << "; Tervane registry\n";
    Serialize(root, std::string(), out);
    const std::string data = out.str();

    struct stat old;
    // mkstemp creates the file for its owner only, so the old file's mode is carried over, or 0644
    // for a new one.
    const mode_t mode = ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    std::string temp = file + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errno == EACCES ? RegistryResult::AccessDenied : RegistryResult::IoError;
    // fsync comes before the rename, so that the name does not move to content that has not
    // reached the disk.
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    // close stands first so that it runs even when writing failed. On any failure the temporary
    // file is removed and the old file stays as it was.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return RegistryResult::IoError;
    }
    return RegistryResult::Ok;
}

// Holds the root's lock file under an exclusive flock for one read-modify-write.
class FileLock final
{
public:
    // Waits until other holders are done. The lock is on a file of its own because Store replaces
    // the data file: a lock on that one would stay with the old inode while the next writer opened
    // the new one.
    explicit FileLock(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool MayWrite(const std::string& folder, const std::string& file)
{
    // Write access to the file alone is not enough, since Store creates its temporary file in the
    // folder and renames it there.
    if (PathExists(file))
        return ::access(file.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    // The folder may not exist yet: the nearest existing ancestor must allow creating it.
    std::string probe = folder;
    // Climbs one level at a time: for /srv/a/b with only /srv present it tries /srv/a, then stops
    // at /srv. A relative path without a slash ends at the current folder.
    while (!PathExists(probe)) {
        const size_t slash = probe.find_last_of('/');
        if (slash == std::string::npos) {
            probe = ".";
            break;
        }
        probe = slash == 0 ? std::string("/") : probe.substr(0, slash);
    }
    return ::access(probe.c_str(), W_OK) == 0;
}

// Runs change on the root's tree under the lock and stores the tree when change succeeded.
RegistryResult Modify(const std::string& folder, const std::string& file,
                      const std::function<RegistryResult(Node&)>& change)
{
    // Tested first, so that a refused change leaves no new folder or lock file behind.
    if (!MayWrite(folder, file))
        return RegistryResult::AccessDenied;
    if (!MakeFolders(folder))
        return errno == EACCES ? RegistryResult::AccessDenied : RegistryResult::IoError;
    FileLock lock(file + ".lock");
    if (!lock.Held())
        return errno == EACCES ? RegistryResult::AccessDenied : RegistryResult::IoError;
    // Loaded only once the lock is held; a tree read earlier could miss another writer's change
    // and undo it when stored.
    Node root;
    RegistryResult result = Load(file, root);
    if (result != RegistryResult::Ok)
        return result;
    // When change fails the tree is thrown away and the file is left untouched, so the callback
    // need not undo a partial edit.
    result = change(root);
    if (result != RegistryResult::Ok)
        return result;
    return Store(file, root);
}

// Makes an unset variable the same as an empty one; building a string from a null pointer is
// undefined.
std::string EnvOrEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

} // namespace

std::string DefaultRegistryDirectory()
{
    std::string dir = EnvOrEmpty("TERVANE_REGISTRY_DIR");
    if (!dir.empty())
        return dir;
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an empty one, as it would depend on the current
    // folder. With HOME=/home/me the result is /home/me/.config/tervane/registry.
    if (config.empty() || config[0] != '/')
        config = EnvOrEmpty("HOME") + "/.config";
    return config + "/tervane/registry";
}

const char* RegistryRootName(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

Registry::Registry(std::string directory) : m_directory(std::move(directory))
{
    // /data// becomes /data, while a lone / is kept.
    while (m_directory.size() > 1 && m_directory.back() == '/')
        m_directory.pop_back();
}

std::string Registry::FilePath(RegistryRoot root) const
{
    return m_directory + '/' + RegistryRootName(root) + ".ini";
}

// An invalid key or an unreadable file also gives false. The empty key exists even without a file,
// because a missing file loads as an empty root.
bool Registry::KeyExists(RegistryRoot root, const std::string& key) const
{
    std::vector<std::string> parts;
    Node tree;
    return SplitKey(key, parts) && Load(FilePath(root), tree) == RegistryResult::Ok &&
           FindNode(tree, parts) != nullptr;
}

// An existing key is a success too and keeps its values and subkeys.
RegistryResult Registry::CreateKey(RegistryRoot root, const std::string& key)
{
    std::vector<std::string> parts;
    if (!SplitKey(key, parts))
        return RegistryResult::InvalidName;
    return Modify(m_directory, FilePath(root), [&](Node& tree) {
        MakeNode(tree, parts);
        return RegistryResult::Ok;
    });
}

RegistryResult Registry::DeleteKey(RegistryRoot root, const std::string& key)
{
    std::vector<std::string> parts;
    if (!SplitKey(key, parts) || parts.empty())
        return RegistryResult::InvalidName; // the root itself cannot go
    // A copy, because pop_back destroys the element; the shortened parts then lead to the parent.
    const std::string leaf = parts.back();
    parts.pop_back();
    return Modify(m_directory, FilePath(root), [&](Node& tree) {
        Node* parent = FindNode(tree, parts);
        // Erasing the node takes all its subkeys and values with it. erase returns 0 when there
        // was no such child.
        if (!parent || parent->Children.erase(Fold(leaf)) == 0)
            return RegistryResult::NotFound;
        return RegistryResult::Ok;
    });
}

RegistryResult Registry::SubKeyNames(RegistryRoot root, const std::string& key,
                                     std::vector<std::string>& names) const
{
    // Cleared before any check, so a failed call leaves the list empty. Only direct children are
    // returned, in order of their folded names.
    names.clear();
    std::vector<std::string> parts;
    if (!SplitKey(key, parts))
        return RegistryResult::InvalidName;
    Node tree;
    const RegistryResult result = Load(FilePath(root), tree);
    if (result != RegistryResult::Ok)
        return result;
    const Node* node = FindNode(tree, parts);
    if (!node)
        return RegistryResult::NotFound;
    for (const auto& [folded, child] : node->Children)
        names.push_back(child.Name);
    return RegistryResult::Ok;
}

// False covers a missing key and a failed read as well as a missing value.
bool Registry::ValueExists(RegistryRoot root, const std::string& key,
                           const std::string& name) const
{
    std::vector<RegistryValue> values;
    if (Values(root, key, values) != RegistryResult::Ok)
        return false;
    for (const RegistryValue& value : values) {
        if (SameName(value.Name, name))
            return true;
    }
    return false;
}

// text changes only on Ok, so a default put there by the caller survives every failure.
RegistryResult Registry::ReadString(RegistryRoot root, const std::string& key,
                                    const std::string& name, std::string& text) const
{
    std::vector<RegistryValue> values;
    const RegistryResult result = Values(root, key, values);
    if (result != RegistryResult::Ok)
        return result;
    for (const RegistryValue& value : values) {
        if (!SameName(value.Name, name))
            continue;
        if (value.Type != RegistryValueType::String)
            return RegistryResult::WrongType;
        text = value.Text;
        return RegistryResult::Ok;
    }
    return RegistryResult::NotFound;
}

RegistryResult Registry::ReadInteger(RegistryRoot root, const std::string& key,
                                     const std::string& name, int64_t& number) const
{
    std::vector<RegistryValue> values;
    const RegistryResult result = Values(root, key, values);
    if (result != RegistryResult::Ok)
        return result;
    for (const RegistryValue& value : values) {
        if (!SameName(value.Name, name))
            continue;
        // Nothing is converted: a value stored as sz:42 gives WrongType here.
        if (value.Type != RegistryValueType::Integer)
            return RegistryResult::WrongType;
        number = value.Number;
        return RegistryResult::Ok;
    }
    return RegistryResult::NotFound;
}

RegistryResult Registry::WriteString(RegistryRoot root, const std::string& key,
                                     const std::string& name, const std::string& text)
{
    RegistryValue value;
    value.Name = name;
    value.Type = RegistryValueType::String;
    value.Text = text;
    return WriteValue(root, key, value);
}

RegistryResult Registry::WriteInteger(RegistryRoot root, const std::string& key,
                                      const std::string& name, int64_t number)
{
    RegistryValue value;
    value.Name = name;
    value.Type = RegistryValueType::Integer;
    value.Number = number;
    return WriteValue(root, key, value);
}

// Creates the key when it is missing. An existing value takes over the new type along with the
// content, so a string can become an integer.
RegistryResult Registry::WriteValue(RegistryRoot root, const std::string& key,
                                    const RegistryValue& value)
{
    std::vector<std::string> parts;
    if (!SplitKey(key, parts) || value.Name.find('\0') != std::string::npos)
        return RegistryResult::InvalidName;
    return Modify(m_directory, FilePath(root), [&](Node& tree) {
        Node& node = MakeNode(tree, parts);
        if (RegistryValue* existing = node.Value(value.Name)) {
            // The assignment overwrites the name too, so the stored spelling is saved and put
            // back: writing COUNT over Count leaves Count.
            const std::string spelling = existing->Name;
            *existing = value;
            existing->Name = spelling;
        } else {
            node.Values.push_back(value);
        }
        return RegistryResult::Ok;
    });
}

// The key stays when its last value goes; Serialize then still writes its header or those of its
// subkeys.
RegistryResult Registry::DeleteValue(RegistryRoot root, const std::string& key,
                                     const std::string& name)
{
    std::vector<std::string> parts;
    if (!SplitKey(key, parts))
        return RegistryResult::InvalidName;
    return Modify(m_directory, FilePath(root), [&](Node& tree) {
        Node* node = FindNode(tree, parts);
        if (!node)
            return RegistryResult::NotFound;
        for (auto it = node->Values.begin(); it != node->Values.end(); ++it) {
            if (SameName(it->Name, name)) {
                // erase invalidates the iterator, so the loop must end here; names are unique, so
                // there is no second match to look for.
                node->Values.erase(it);
                return RegistryResult::Ok;
            }
        }
        return RegistryResult::NotFound;
    });
}

// The reading methods for single values build on this one and pass its errors on. Ok with an empty
// list means that the key exists but holds no values.
RegistryResult Registry::Values(RegistryRoot root, const std::string& key,
                                std::vector<RegistryValue>& values) const
{
    values.clear();
    std::vector<std::string> parts;
    if (!SplitKey(key, parts))
        return RegistryResult::InvalidName;
    Node tree;
    const RegistryResult result = Load(FilePath(root), tree);
    if (result != RegistryResult::Ok)
        return result;
    const Node* node = FindNode(tree, parts);
    if (!node)
        return RegistryResult::NotFound;
    values = node->Values;
    return RegistryResult::Ok;
}

// Goes by write access to the machine root's file, or to the place where it would be created, not
// by the user id. Nothing is created by asking.
bool Registry::IsAdmin() const
{
    return MayWrite(m_directory, FilePath(RegistryRoot::LocalMachine));
}

} // namespace tervane::system
