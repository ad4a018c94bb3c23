// Linux: the dynamic loader, called directly (QLibrary is a QObject).
#include "platform/library_preload.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace {

// A loaded object: where it lies, its segments and its file.
struct LoadedObject {
    ElfW(Addr) base = 0;
    const ElfW(Phdr)* headers = nullptr;
    ElfW(Half) count = 0;
    std::string path;
};

int collect(dl_phdr_info* info, size_t, void* data)
{
    if (info->dlpi_addr != 0 && info->dlpi_phnum != 0 && info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        static_cast<std::vector<LoadedObject>*>(data)->push_back({info->dlpi_addr, info->dlpi_phdr, info->dlpi_phnum, info->dlpi_name});
    return 0;
}

std::vector<LoadedObject> loadedObjects()
{
    std::vector<LoadedObject> objects;
    dl_iterate_phdr(collect, &objects);
    return objects;
}

// The whole pages of [from, to).
void advise(std::uintptr_t from, std::uintptr_t to, int advice)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t last = to & ~(page - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, advice);
}

// The application library and the libraries it brings are mostly code and tables that the start
// does not run or read. Their files are read ahead into the page cache (which the process does not
// hold), and the tables the loader read to load and bind them (relocations, symbols: 2.6 MB for
// the application library alone) are let go once the entry is found, to be read again from the
// cache where a later look-up needs a page of them. Only read-only segments are touched, never a
// page the loader wrote to.
struct LoadTables {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

std::vector<LoadTables>& broughtTables()
{
    static std::vector<LoadTables> tables;
    return tables;
}

void readAheadAndNoteTables(const LoadedObject& object)
{
    ElfW(Off) fileEnd = 0;
    for (ElfW(Half) i = 0; i < object.count; ++i) {
        const ElfW(Phdr)& segment = object.headers[i];
        if (segment.p_type == PT_LOAD && segment.p_offset + segment.p_filesz > fileEnd)
            fileEnd = segment.p_offset + segment.p_filesz;
        // The first segment, read-only and not code, holds the headers, the symbol tables and the
        // relocations.
        if (segment.p_type == PT_LOAD && segment.p_offset == 0 && (segment.p_flags & (PF_W | PF_X)) == 0) {
            const std::uintptr_t from = object.base + segment.p_vaddr;
            broughtTables().push_back({from, from + segment.p_filesz});
        }
    }
    if (const int file = open(object.path.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
        (void)posix_fadvise(file, 0, off_t(fileEnd), POSIX_FADV_WILLNEED);
        close(file);
    }
}

} // namespace

void preloadLibrary(const QString& path)
{
    std::vector<std::string> before;
    for (const LoadedObject& object : loadedObjects())
        before.push_back(object.path);
    // Bound at once, here on the worker, so that no call of the start looks up a symbol later.
    // The handle is never closed: the library stays for the program's whole life.
    if (dlopen(path.toLocal8Bit().constData(), RTLD_NOW) == nullptr)
        return;
    for (const LoadedObject& object : loadedObjects()) {
        if (std::find(before.begin(), before.end(), object.path) == before.end())
            readAheadAndNoteTables(object);
    }
}

void releaseLoadTables()
{
    for (const LoadTables& tables : broughtTables())
        advise(tables.from, tables.to, MADV_DONTNEED);
    broughtTables().clear();
}

} // namespace platform
