# Build-time settings shared by the interface and the desktop program. The Makefile passes the
# same values to Vite (as VITE_*) so both sides agree; change them there or with -D here.
set(TULPOR_API_URL "http://127.0.0.1:4000" CACHE STRING "Clinic API server address")
set(TULPOR_AUTH_URL "http://127.0.0.1:4000" CACHE STRING "Sign-in service address")
set(TULPOR_UPDATE_MANIFEST_URL "https://updates.tulpor.uz/download/latest.json"
    CACHE STRING "Update manifest address")
set(TULPOR_UPDATE_PUBKEY "" CACHE STRING "Minisign public key of the update packages")
set(TULPOR_WEB_DIST "${CMAKE_SOURCE_DIR}/app/dist" CACHE PATH "Built interface to embed")
