# Build settings carried by AppContext. Service keys and identities are never
# committed: they come from the cache or the environment at configure time and
# are empty by default, which switches the matching service off.
function(vorne_build_setting name doc)
    if(NOT DEFINED ${name} AND DEFINED ENV{${name}})
        set(${name} "$ENV{${name}}" CACHE STRING "${doc}")
    else()
        set(${name} "" CACHE STRING "${doc}")
    endif()
endfunction()

vorne_build_setting(VORNE_CNAME "Product code sent by the update checker")
vorne_build_setting(VORNE_WEB_API_KEY "Key of the web services (UUID form)")
vorne_build_setting(VORNE_OAUTH_CLIENT_ID "Sign-in client id of the account service")
vorne_build_setting(VORNE_JWT_PUBLIC_KEY "PEM public key that verifies sign-in tokens")
vorne_build_setting(VORNE_JWT_DEV_PUBLIC_KEY "PEM public key that verifies developer sign-in tokens")
vorne_build_setting(VORNE_GOOGLE_CLIENT_ID "Google sign-in client id")
vorne_build_setting(VORNE_APPLE_CLIENT_ID "Apple sign-in service identifier")
vorne_build_setting(VORNE_STAFF_EMAIL_DOMAIN "E-mail domain of accounts allowed into developer mode")
vorne_build_setting(VORNE_ORGANIZATION_DOMAIN "Web domain of the organisation")
vorne_build_setting(VORNE_DOCS_URL "Base address of the documentation site")
vorne_build_setting(VORNE_TUTORIALS_URL "Address of the tutorial video channel")
vorne_build_setting(VORNE_ACCOUNT_URL "Base address of the account and community pages")
vorne_build_setting(VORNE_SUPPORT_URL "Base address of the support site (https only)")
# Usage events are posted to the event address, feature flags read from the
# flag address (with the web-service key); cloud time estimates are asked of
# the cloud address. Without an address the matching request is never made.
vorne_build_setting(VORNE_EVENT_SERVICE_URL "Address the usage events are posted to")
vorne_build_setting(VORNE_FEATURE_SERVICE_URL "Address of the remote feature flags")
vorne_build_setting(VORNE_CLOUD_SERVICE_URL "Address of the cloud time estimates")
# The update checker reads the list of newer versions from this address; the
# environment variable of the same name overrides it when the program runs.
vorne_build_setting(VORNE_UPDATE_LIST_URL "Address of the update list")
# Crash reports go to <base address>/vornelabs/<token>/minidump; without both
# they stay in the local database.
vorne_build_setting(VORNE_CRASH_UPLOAD_URL "Submission base address of the crash-report service")
vorne_build_setting(VORNE_CRASH_UPLOAD_TOKEN "Submission token of the crash-report service (64 hexadecimal digits)")
string(LENGTH "${VORNE_CRASH_UPLOAD_TOKEN}" vorne_crash_token_length)
if(VORNE_CRASH_UPLOAD_TOKEN AND (NOT vorne_crash_token_length EQUAL 64 OR NOT VORNE_CRASH_UPLOAD_TOKEN MATCHES "^[0-9A-Fa-f]+$"))
    message(FATAL_ERROR "VORNE_CRASH_UPLOAD_TOKEN must be 64 hexadecimal digits")
endif()
