#pragma once

#include <QList>
#include <QString>

namespace aiutils {

// Writes one printf-style line to the inference library's log (the
// application's message handler). Level 0 is detail, 1 information,
// 2 warning, 3 error.
void aieLog(int level, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

struct DeviceInfo {
    int index = 0;
    QString name;
    int cores = 0;
    float vramTotal = 0; // GB
    float vramUsed = 0;  // GB
    int dataType = 0;
    QString serial;
    bool legacy1 = false;
    bool legacy2 = false;
    int cudaId = -1;
    int capability = 0;
};

// What the process knows about the machine it runs on. One instance per
// process, created on first use and never destroyed.
class SystemInfo
{
public:
    static SystemInfo &instance();

    bool isWindows = false;
    bool isLinux = false;
    float osVersion = 0;
    QString processorName;
    int threadCount = 0;
    bool avx = false;
    bool avx2 = false;
    bool vnni = false;
    bool hexagon = false;
    double memoryTotal = 0; // GB
    double memoryUsed = 0;  // GB
    QString machineId;

    bool isAppleProcessor() const;
    // The graphics devices, fetched when empty or when refresh is asked for.
    QList<DeviceInfo> devices(bool refresh = false);

    // Fills every field except the device list.
    void loadSystemFeatures();
    // A fresh device list. No accelerator is used by this build, so the
    // list holds the devices the kernel reports through DRM, without memory
    // figures.
    static QList<DeviceInfo> fetchGPUInfo();

private:
    explicit SystemInfo(bool logInformation);
    QList<DeviceInfo> m_devices;
};

} // namespace aiutils
