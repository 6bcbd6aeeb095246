import QtQuick
import QtTest
import "../../../pictora/logic/FilterStrengths.js" as Strengths

TestCase {
    name: "FilterStrengths"

    function test_thirtyKeysInRowOrder() {
        const keys = Object.keys(Strengths.defaultFilterStrengths())
        compare(keys.length, 30)
        compare(keys.filter(function (k) { return k.startsWith("Denoise-") }).length, 12)
        compare(keys.filter(function (k) { return k.startsWith("Sharpen-") }).length, 18)
        compare(keys[0], "Denoise-0-Low Light Zidi-param1_normalv2")
        compare(keys[3], "Denoise-3-Low Light Zidi-param1_normalv2")
        compare(keys[12], "Sharpen-0-Sharpen Standard v2-std_blur")
        compare(keys[29], "Sharpen-2-Sharpen Natural-snat_blur")
        // Sharpen has blur levels 0 to 2 only.
        compare(keys.filter(function (k) { return k.startsWith("Sharpen-3-") }).length, 0)
    }

    function test_value_data() {
        return [
            { tag: "low light, level 3", key: "Denoise-3-Low Light Zidi-param1_normalv2", value: -0.06 },
            { tag: "severe noise zidi, level 0", key: "Denoise-0-Severe Noise Zidi-param1_strongv2", value: 0.04 },
            { tag: "severe noise, level 3", key: "Denoise-3-Severe Noise-param1", value: -0.03 },
            { tag: "standard v2, level 2", key: "Sharpen-2-Sharpen Standard v2-std_blur", value: -0.13 },
            { tag: "strong, level 2", key: "Sharpen-2-Sharpen Strong-stg_blur", value: -0.02 },
            { tag: "lens blur, level 1", key: "Sharpen-1-Lens Blur v2-slens2_blur", value: -0.04 },
            { tag: "standard without lens", key: "Sharpen-0-Sharpen Standardfalse-smot_blur", value: 0.05 },
            { tag: "refocus, level 1", key: "Sharpen-1-Sharpen Refocus-srf_blur", value: 0.04 },
            { tag: "natural, level 2", key: "Sharpen-2-Sharpen Natural-snat_blur", value: 0.01 }
        ]
    }

    function test_value(data) {
        compare(Strengths.defaultFilterStrengths()[data.key], data.value)
    }

    function test_eachCallIsACopyOfItsOwn() {
        const learned = Strengths.defaultFilterStrengths()
        learned["Denoise-3-Low Light Zidi-param1_normalv2"] = 0.5
        learned["Denoise-4-New Model-x"] = 0.1
        const fresh = Strengths.defaultFilterStrengths()
        compare(fresh["Denoise-3-Low Light Zidi-param1_normalv2"], -0.06)
        compare(Object.keys(fresh).length, 30)
    }
}
