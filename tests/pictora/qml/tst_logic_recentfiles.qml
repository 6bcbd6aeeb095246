import QtQuick
import QtTest
import "../../../pictora/logic/RecentFiles.js" as Rules

TestCase {
    name: "RecentFiles"

    function paths(from, to) {
        const list = []
        for (let i = from; i <= to; ++i)
            list.push("/photos/img" + i + ".jpg")
        return list
    }

    function test_updated_data() {
        const twelve = paths(1, 12)
        return [
            { tag: "12 opened at once: the last 10, last opened first", recent: [], opened: twelve,
              plugin: false, samples: false, expected: paths(3, 12).reverse() },
            { tag: "older entries follow and fall off past 10", recent: paths(20, 28), opened: paths(1, 2),
              plugin: false, samples: false,
              expected: ["/photos/img2.jpg", "/photos/img1.jpg"].concat(paths(20, 27)) },
            { tag: "a clipboard image is never stored",
              recent: ["/photos/a.jpg"],
              opened: ["/cache/temp/XQJD_Clipboard_3.png", "/photos/b.jpg"],
              plugin: false, samples: false, expected: ["/photos/b.jpg", "/photos/a.jpg"] },
            { tag: "the prefix counts only at the start of the file name",
              recent: [], opened: ["/XQJD_Clipboard_/a.jpg", "/photos/my-XQJD_Clipboard_1.png"],
              plugin: false, samples: false,
              expected: ["/photos/my-XQJD_Clipboard_1.png", "/XQJD_Clipboard_/a.jpg"] },
            { tag: "clipboard images do not take places of the 10",
              recent: [], opened: paths(1, 10).concat(["/t/XQJD_Clipboard_1.png", "/t/XQJD_Clipboard_2.png"]),
              plugin: false, samples: false, expected: paths(1, 10).reverse() },
            { tag: "a re-opened path moves to the front",
              recent: ["/photos/a.jpg", "/photos/b.jpg", "/photos/c.jpg"], opened: ["/photos/c.jpg"],
              plugin: false, samples: false, expected: ["/photos/c.jpg", "/photos/a.jpg", "/photos/b.jpg"] },
            { tag: "a path twice in one batch is listed once",
              recent: [], opened: ["/photos/a.jpg", "/photos/b.jpg", "/photos/a.jpg"],
              plugin: false, samples: false, expected: ["/photos/a.jpg", "/photos/b.jpg"] },
            { tag: "plug-in mode changes nothing", recent: ["/photos/a.jpg"], opened: ["/photos/b.jpg"],
              plugin: true, samples: false, expected: ["/photos/a.jpg"] },
            { tag: "sample images open change nothing", recent: ["/photos/a.jpg"], opened: ["/photos/b.jpg"],
              plugin: false, samples: true, expected: ["/photos/a.jpg"] },
            { tag: "nothing stored yet", recent: undefined, opened: ["/photos/a.jpg"],
              plugin: false, samples: false, expected: ["/photos/a.jpg"] }
        ]
    }

    function test_updated(data) {
        const before = data.recent === undefined ? undefined : data.recent.slice()
        compare(Rules.updatedRecentFiles(data.recent, data.opened, data.plugin, data.samples), data.expected)
        // The stored list is a new list; the one read stays as it was.
        compare(data.recent, before)
    }

    function test_existing() {
        const present = { "/a.jpg": true, "/c.jpg": true }
        compare(Rules.existingRecentFiles(["/a.jpg", "/b.jpg", "/c.jpg"], path => present[path] === true),
                ["/a.jpg", "/c.jpg"])
        compare(Rules.existingRecentFiles([], path => true), [])
    }
}
