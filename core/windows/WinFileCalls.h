#pragma once

// Every Win32 file call the Windows saver makes, gathered in one table. The program uses the real functions; a
// test swaps one for a stand-in that fails the way Windows documents, which no real disk does on demand. Only
// GetFullPathNameW (WinSavePath), which reads no file, is called directly.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace nomer {

struct WinFileCalls {
    std::function<HANDLE(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)> createFile = CreateFileW;
    std::function<BOOL(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED)> writeFile = WriteFile;
    std::function<BOOL(HANDLE, LARGE_INTEGER, PLARGE_INTEGER, DWORD)> setFilePointer = SetFilePointerEx;
    std::function<BOOL(HANDLE)> setEndOfFile = SetEndOfFile;
    std::function<BOOL(HANDLE, PLARGE_INTEGER)> getFileSize = GetFileSizeEx;
    std::function<BOOL(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD)> setFileInformationByHandle =
        SetFileInformationByHandle;
    std::function<BOOL(HANDLE)> flushFileBuffers = FlushFileBuffers;
    std::function<BOOL(HANDLE)> closeHandle = CloseHandle;
    std::function<DWORD(HANDLE)> getFileType = GetFileType;
    std::function<BOOL(HANDLE, LPBY_HANDLE_FILE_INFORMATION)> getFileInformationByHandle = GetFileInformationByHandle;
    std::function<DWORD(HANDLE, LPWSTR, DWORD, DWORD)> getFinalPathNameByHandle = GetFinalPathNameByHandleW;
    std::function<DWORD(LPCWSTR)> getFileAttributes = GetFileAttributesW;
    std::function<BOOL(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID)> replaceFile = ReplaceFileW;
    std::function<BOOL(LPCWSTR, LPCWSTR, DWORD)> moveFile = MoveFileExW;
    std::function<BOOL(LPCWSTR)> deleteFile = DeleteFileW;
};

// SaveFile (core/FileSaving.h) with every file call made through the given table.
void SaveFile(const std::string& path, std::span<const std::uint8_t> bytes, const WinFileCalls& calls);

} // namespace nomer
