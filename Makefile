# Tulpor Care — the two commands: `make run` and `make test`. Both install what is missing first.
SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo

# Build-time settings, one source for the interface (VITE_*) and the desktop program (-D...).
TULPOR_API_URL ?= http://127.0.0.1:4000
TULPOR_AUTH_URL ?= http://127.0.0.1:4000
TULPOR_PUBLISHABLE_KEY ?= tulpor-local-publishable-key
TULPOR_UPDATE_MANIFEST_URL ?= https://updates.tulpor.uz/download/latest.json
TULPOR_UPDATE_PUBKEY ?=
TULPOR_DEMO_MAIL_DOMAIN ?= demo.tulpor.uz
TULPOR_PORTAL_URL ?= https://tulpor.uz
TULPOR_PATIENT_WEB_URL ?= https://my.tulpor.uz
TULPOR_SUPPORT_EMAIL ?= support@tulpor.uz
# ON for a development build: the server's default CORS list and the page's policy then also allow
# the Vite development server (port 5173). `make run TULPOR_DEV_BUILD=ON`; tests and releases: OFF.
TULPOR_DEV_BUILD ?= OFF
# A product-analytics project key; empty (the default) keeps analytics and its host out.
TULPOR_ANALYTICS_KEY ?=
export VITE_API_URL := $(TULPOR_API_URL)
export VITE_SUPABASE_URL := $(TULPOR_AUTH_URL)
export VITE_SUPABASE_ANON_KEY := $(TULPOR_PUBLISHABLE_KEY)
export VITE_DEMO_MAIL_DOMAIN := $(TULPOR_DEMO_MAIL_DOMAIN)
export VITE_PORTAL_URL := $(TULPOR_PORTAL_URL)
export VITE_PATIENT_WEB_URL := $(TULPOR_PATIENT_WEB_URL)
export VITE_SUPPORT_EMAIL := $(TULPOR_SUPPORT_EMAIL)

CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
  -DTULPOR_API_URL=$(TULPOR_API_URL) -DTULPOR_AUTH_URL=$(TULPOR_AUTH_URL) \
  -DTULPOR_UPDATE_MANIFEST_URL=$(TULPOR_UPDATE_MANIFEST_URL) \
  -DTULPOR_UPDATE_PUBKEY=$(TULPOR_UPDATE_PUBKEY) \
  -DTULPOR_DEV_BUILD=$(TULPOR_DEV_BUILD) -DTULPOR_ANALYTICS_KEY=$(TULPOR_ANALYTICS_KEY)

.PHONY: setup build interface native run test test-cpp test-fuzz test-ts test-e2e test-desktop bench format clean package

setup:
	@scripts/setup.sh

interface: setup
	npm run build --workspace app

native: setup
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)

# The interface first: the programs embed app/dist.
build: setup
	$(MAKE) --no-print-directory interface
	$(MAKE) --no-print-directory native

run: build
	@scripts/run.sh $(BUILD_DIR)

test: build
	$(MAKE) --no-print-directory test-cpp test-fuzz test-ts test-e2e test-desktop

# The C++ suite: every CTest test but the fuzzing (labels unit, integration, hostile, replay, js,
# style, host, and pg: the server's integration suite again on a private PostgreSQL cluster that the
# run starts and stops, scripts/pg-test-cluster.sh; `ctest -L <label>` runs one of them). Both
# engines' suites share the two jobs.
test-cpp:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2 -LE '^fuzz$$'

# The fuzz job: one clang build of every fuzz target (the fixture test fuzz.build), then each
# target fuzzed for its bounded time.
test-fuzz:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2 -L '^fuzz$$'

test-ts:
	npm run lint
	npm run typecheck
	npm test

test-e2e:
	TULPOR_BUILD_DIR=$(BUILD_DIR) npm run e2e

test-desktop:
	TULPOR_BUILD_DIR=$(BUILD_DIR) e2e/desktop/run.sh

# The desktop program's Debian package in $(BUILD_DIR)/package, checked by lintian.
package: build
	scripts/package-deb.sh $(BUILD_DIR) $(BUILD_DIR)/package
	lintian --fail-on error $(BUILD_DIR)/package/*.deb

bench: build
	@bench/run.sh $(BUILD_DIR)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) app/dist
