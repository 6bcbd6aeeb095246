import QtQml

// The strength steps of the Vureruviz sliders.
QtObject {
    enum Strength {
        VeryWeak = 0,
        Weak = 1,
        Less = 2,
        Normal = 3,
        Strong = 4
    }
}
