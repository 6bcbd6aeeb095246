import QtQuick
import QtTest
import "../../../pictora/logic/DeviceRules.js" as Rules

TestCase {
    name: "DeviceRules"

    function test_deviceText_data() {
        const two = ["GPU A", "GPU B"]
        return [
            { tag: "automatic", id: -2, gpus: two, expected: "Auto" },
            { tag: "processor", id: -1, gpus: two, expected: "CPU" },
            { tag: "first device", id: 0, gpus: two, expected: "GPU A" },
            { tag: "last device", id: 1, gpus: two, expected: "GPU B" },
            { tag: "all devices", id: 2, gpus: two, expected: "All GPUs" },
            { tag: "past all devices", id: 3, gpus: two, expected: "Invalid" },
            { tag: "below automatic", id: -3, gpus: two, expected: "Invalid" },
            { tag: "no devices, all of them", id: 0, gpus: [], expected: "All GPUs" },
            { tag: "no devices, automatic", id: -2, gpus: [], expected: "Auto" }
        ]
    }

    function test_deviceText(data) {
        compare(Rules.deviceText(data.id, data.gpus), data.expected)
    }
}
