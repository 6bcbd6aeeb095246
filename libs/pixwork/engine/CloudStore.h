#pragma once

// The simulated cloud's store: each finished cloud render kept as a 16-bit
// TIFF "<id>.tif" in one folder, bounded in size (the oldest files go first).

#include <QString>

#include <opencv2/core.hpp>

namespace pixwork {

// Whether the text is a request id the store can hold (a UUID; nothing that
// could name another file).
bool isCloudRequestId(const QString &id);
QString cloudFilePath(const QString &folder, const QString &id);

// Writes 1, 3 or 4 channels of 8, 16 bits or float as 16 bits; through a
// temporary file, so a half-written file never carries the id's name.
bool writeCloudResult(const QString &path, const cv::Mat &image);
// The stored pixels (CV_16U, the channels written); empty when the file is
// missing or unreadable.
cv::Mat readCloudResult(const QString &path);
// Removes the oldest results until the folder holds at most `maxBytes`;
// `keep` (the result just stored) is never removed.
void trimCloudStore(const QString &folder, qint64 maxBytes, const QString &keep = {});

} // namespace pixwork
