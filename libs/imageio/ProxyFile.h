/*
 * Lets an OpenImageIO encoder write into a CheckedFile by forwarding its calls to that object,
 * results unchanged. The proxy keeps no position or error state of its own, so position, size and
 * open state are the file's.
 */
#pragma once

#include "CheckedFile.h"

#include <OpenImageIO/filesystem.h>

// The encoders' output proxy over a CheckedFile: every write goes through
// it, so that a failed one is remembered.
class ProxyFile : public OIIO::Filesystem::IOProxy
{
public:
    explicit ProxyFile(CheckedFile &file) : IOProxy("checkedfile", Write), m_file(file) {}

    const char *proxytype() const override { return "checkedfile"; }
    bool opened() const override { return m_file.isOpen(); }
    void close() override { m_file.close(); }
    int64_t tell() override { return m_file.tell(); }
    bool seek(int64_t offset) override { return m_file.seek(offset); }
    size_t read(void *buf, size_t size) override { return m_file.read(buf, size); }
    size_t write(const void *buf, size_t size) override { return m_file.write(buf, size); }
    size_t pread(void *buf, size_t size, int64_t offset) override { return m_file.pread(buf, size, offset); }
    size_t pwrite(const void *buf, size_t size, int64_t offset) override { return m_file.pwrite(buf, size, offset); }
    size_t size() const override { return m_file.size(); }
    // Does nothing, so a flush by the encoder tells nothing about whether the data was stored.
    void flush() const override {}

private:
    // Held by reference, not owned: the CheckedFile must outlive the proxy.
    CheckedFile &m_file;
};
