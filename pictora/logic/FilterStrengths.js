.pragma library

// The default personalization strengths: the offset each parameter starts
// from, keyed "<category>-<level>-<model>-<parameter>". The level is the
// analysed noise level (0 to 3) for Denoise and blur level (0 to 2) for
// Sharpen; "Sharpen Standard" carries its lens flag behind the name.
var rows = [
    ["Denoise", "Low Light Zidi", "param1_normalv2", [-0.02, -0.02, -0.03, -0.06]],
    ["Denoise", "Severe Noise Zidi", "param1_strongv2", [0.04, 0.02, 0.01, -0.04]],
    ["Denoise", "Severe Noise", "param1", [0.09, 0.07, 0.04, -0.03]],
    ["Sharpen", "Sharpen Standard v2", "std_blur", [-0.01, -0.07, -0.13]],
    ["Sharpen", "Sharpen Strong", "stg_blur", [0.08, 0.05, -0.02]],
    ["Sharpen", "Lens Blur v2", "slens2_blur", [0.01, -0.04, -0.09]],
    ["Sharpen", "Sharpen Standardfalse", "smot_blur", [0.05, 0.03, 0.03]],
    ["Sharpen", "Sharpen Refocus", "srf_blur", [0.05, 0.04, 0.03]],
    ["Sharpen", "Sharpen Natural", "snat_blur", [0.05, 0.02, 0.01]]
]

// A new map of the 30 defaults, in row order, level 0 first; each call gives
// a map of its own, so learning from one never changes another.
function defaultFilterStrengths() {
    var map = {}
    for (var r = 0; r < rows.length; ++r) {
        var row = rows[r]
        for (var level = 0; level < row[3].length; ++level)
            map[row[0] + "-" + level + "-" + row[1] + "-" + row[2]] = row[3][level]
    }
    return map
}
