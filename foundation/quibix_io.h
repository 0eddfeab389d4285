// The framework's file facade: file, directory and file-stream operations on the POSIX file
// system, and the two data folders (persistent data and temporary cache). Every operation raises
// the platform's errors as QuibixIO::IOError; callers turn them into results.
// Also QuibixPath.Combine. Depends on the C++ standard library, POSIX and the string helpers.
#pragma once

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class QuibixIO {
public:
    using Bytes = std::vector<std::uint8_t>;

    // A failed file-system operation: the errno code and a message naming the operation and path.
    class IOError : public std::system_error {
    public:
        IOError(int code, const std::string& what) : std::system_error(code, std::generic_category(), what) {}
    };

    enum class FileMode { CreateNew, Create, Open, OpenOrCreate, Truncate, Append };
    enum class FileAccess { Read, Write, ReadWrite };
    // Sharing is recorded but not enforced: POSIX has no mandatory sharing modes.
    enum class FileShare { None, Read, Write, ReadWrite };

    // The engine's persistent data folder (no trailing "/"), created on first use: the app-info
    // module's folder while an engine exists, else the same XDG rule without it.
    static std::string PersistentDataPath();
    // The engine's temporary cache folder (no trailing "/"), created on first use.
    static std::string TemporaryCachePath();
    // Points a folder elsewhere (tests); an empty path goes back to the engine's folder.
    static void SetPersistentDataPath(std::string path);
    static void SetTemporaryCachePath(std::string path);

    // Decodes file bytes as text: UTF-8 unless a byte-order mark names UTF-16 or UTF-32 (the mark
    // is dropped); invalid sequences become U+FFFD. The result is UTF-8.
    static std::string DecodeText(std::span<const std::uint8_t> bytes);

    class FileStream;

    struct File {
        static bool Exists(const std::string& path);
        static void Delete(const std::string& path);
        // Fails when the destination exists.
        static void Copy(const std::string& sourceFileName, const std::string& destFileName);
        static void Move(const std::string& sourceFileName, const std::string& destFileName);
        // The source takes the destination's place; the replaced destination becomes the backup
        // (an earlier backup is overwritten; an empty backup name drops it). Both source and
        // destination must exist.
        static void Replace(const std::string& sourceFileName, const std::string& destFileName,
                            const std::string& destBackupFileName);
        static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
        // UTF-8 without a byte-order mark.
        static void WriteAllText(const std::string& path, std::string_view text);
        static Bytes ReadAllBytes(const std::string& path);
        static std::string ReadAllText(const std::string& path);
        // An existing file for reading, others may read too.
        static std::unique_ptr<FileStream> OpenRead(const std::string& path);
        // Creates or truncates the file for writing, no sharing.
        static std::unique_ptr<FileStream> OpenWrite(const std::string& path);
        static std::chrono::system_clock::time_point GetLastAccessTimeUtc(const std::string& path);
    };

    struct Directory {
        static bool Exists(const std::string& path);
        // Creates the folder and any missing parents.
        static void CreateDirectory(const std::string& path);
        static void Delete(const std::string& path, bool recursive);
        // Full paths of the regular files / folders directly in the folder, sorted.
        static std::vector<std::string> GetFiles(const std::string& path);
        static std::vector<std::string> GetDirectories(const std::string& path);
    };

    // A buffered file stream on a POSIX file descriptor.
    class FileStream : public std::iostream {
    public:
        FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare share);
        ~FileStream() override;  // closes, ignoring errors
        FileStream(const FileStream&) = delete;
        FileStream& operator=(const FileStream&) = delete;

        const std::string& path() const { return path_; }
        std::int64_t Length();
        // Writes buffered bytes to the file; with `toDisk` also waits until the device has them
        // (fsync). Raises IOError on failure.
        void Flush(bool toDisk = false);
        // Flushes and closes; raises IOError when the buffered bytes cannot be written.
        void Close();

    private:
        class Buffer;
        std::string path_;
        std::unique_ptr<Buffer> buffer_;
    };
};

// Joins path parts with "/" (backslashes in later parts become "/").
class QuibixPath {
public:
    static std::string Combine(std::initializer_list<std::string_view> paths);
    static std::string Combine(std::span<const std::string> paths);
};
