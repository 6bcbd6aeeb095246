.pragma library

// The processor setting `deviceId` as text: -2 automatic, -1 the CPU, 0 to
// n - 1 the graphics device of that index, n all of them.
function deviceText(deviceId, gpus) {
    if (deviceId === -2)
        return "Auto"
    if (deviceId === -1)
        return "CPU"
    if (deviceId >= 0 && deviceId < gpus.length && Math.floor(deviceId) === deviceId)
        return gpus[deviceId]
    if (deviceId === gpus.length)
        return "All GPUs"
    return "Invalid"
}
