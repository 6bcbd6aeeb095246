import QtQml

// The preview's progress states, decided by the status pill. Only the
// enumeration: every value keeps its number, as components compare them.
QtObject {
    enum State {
        ViewOriginal,
        NoFiltersEnabled,
        Unloaded,
        Processing,
        RunningAutopilot,
        Completed,
        LoadingImage,
        Idle,
        DownloadingModel,
        ModelError,
        Cropping,
        Masking,
        SelectingFaces,
        SelectingText,
        DrawingPreview,
        Inpaint_Idle,
        Inpaint_PreCaching,
        Inpaint_Initializing,
        Inpaint_LockingEdits,
        Inpaint_PostProcessing,
        Dust_Processing,
        Dust_Initializing
    }
}
