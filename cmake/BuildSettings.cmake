# Build-time settings shared by the interface and the desktop program. The Makefile passes the
# same values to Vite (as VITE_*) so both sides agree; change them there or with -D here.
set(TULPOR_API_URL "http://127.0.0.1:4000" CACHE STRING "Clinic API server address")
set(TULPOR_AUTH_URL "http://127.0.0.1:4000" CACHE STRING "Sign-in service address")
set(TULPOR_UPDATE_MANIFEST_URL "https://updates.tulpor.uz/download/latest.json"
    CACHE STRING "Update manifest address")
set(TULPOR_UPDATE_PUBKEY "" CACHE STRING "Minisign public key of the update packages")
set(TULPOR_WEB_DIST "${CMAKE_SOURCE_DIR}/app/dist" CACHE PATH "Built interface to embed")
# A development build adds the Vite development server (port 5173) to the server's default CORS
# list and to the page's connect-src; the default build, which the tests and releases use, does
# not. `make run TULPOR_DEV_BUILD=ON` turns it on.
option(TULPOR_DEV_BUILD "Development build (adds the development server's origins)" OFF)
# Product analytics: off unless a project key is given; only then may the page reach its host.
set(TULPOR_ANALYTICS_KEY "" CACHE STRING "Product analytics project key (empty: no analytics)")
set(TULPOR_ANALYTICS_HOST "https://*.posthog.com" CACHE STRING "Product analytics address")
if(TULPOR_ANALYTICS_KEY)
  set(TULPOR_ANALYTICS_CSP_HOST "${TULPOR_ANALYTICS_HOST}")
else()
  set(TULPOR_ANALYTICS_CSP_HOST "")
endif()
