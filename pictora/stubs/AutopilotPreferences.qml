import QtQuick
import BrisaUI

// Stand-in for the "Filters" preferences page until it is built.
WPreferencesSection {
    title: "Filters"
    header: "Vureruviz"

    signal changeRecommendFilters()
}
