import type { AuthChangeEvent, Session } from "@supabase/supabase-js";
import { act, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useAuth, type AuthState } from "./auth-context";
import { AuthProvider, type AuthClient } from "./auth-provider";

function session(appMetadata: Record<string, unknown>): Session {
  return {
    access_token: "a",
    refresh_token: "r",
    user: { id: "u-1", email: "kassir@klinika.uz", app_metadata: appMetadata },
  } as unknown as Session;
}

function fakeClient(stored: Session | null, signOutError: Error | null = null) {
  let listener: ((event: AuthChangeEvent, next: Session | null) => void) | undefined;
  let resolveStored: () => void = () => undefined;
  const unsubscribe = vi.fn();
  const signOut = vi.fn(() => Promise.resolve({ error: signOutError }));
  const client = {
    auth: {
      getSession: () =>
        new Promise((resolve) => {
          resolveStored = () => resolve({ data: { session: stored }, error: null });
        }),
      onAuthStateChange: (callback: (event: AuthChangeEvent, next: Session | null) => void) => {
        listener = callback;
        return { data: { subscription: { id: "s", callback, unsubscribe } } };
      },
      signOut,
    },
  } as unknown as AuthClient;
  return {
    client,
    unsubscribe,
    signOut,
    readStored: () =>
      act(async () => {
        resolveStored();
        await Promise.resolve();
      }),
    change: (event: AuthChangeEvent, next: Session | null) =>
      act(async () => {
        listener?.(event, next);
        await Promise.resolve();
      }),
  };
}

function mount(client: AuthClient) {
  const seen: AuthState[] = [];
  function Probe() {
    seen.push(useAuth());
    return null;
  }
  const view = render(
    <AuthProvider client={client}>
      <Probe />
    </AuthProvider>,
  );
  return { current: () => seen[seen.length - 1] as AuthState, unmount: view.unmount };
}

describe("authentication state", () => {
  it("is loading until the stored session has been read, then derives clinic and role", async () => {
    const fake = fakeClient(session({ clinic_id: "c-9", role: "cashier" }));
    const state = mount(fake.client);
    expect(state.current()).toMatchObject({ loading: true, session: null, role: "staff", clinicId: null });
    await fake.readStored();
    expect(state.current()).toMatchObject({ loading: false, clinicId: "c-9", role: "cashier" });
    expect(state.current().user?.email).toBe("kassir@klinika.uz");
  });

  it("follows every session change and re-derives the claims", async () => {
    const fake = fakeClient(null);
    const state = mount(fake.client);
    await fake.readStored();
    expect(state.current()).toMatchObject({ loading: false, session: null });

    await fake.change("SIGNED_IN", session({}));
    expect(state.current()).toMatchObject({ clinicId: null, role: "staff" });
    await fake.change("TOKEN_REFRESHED", session({ clinic_id: "c-1", role: "clinic_owner" }));
    expect(state.current()).toMatchObject({ clinicId: "c-1", role: "clinic_owner" });
    await fake.change("SIGNED_OUT", null);
    expect(state.current()).toMatchObject({ session: null, user: null, clinicId: null });
  });

  it.each([
    { role: "doctor", keys: ["doctor_view.view"], can: true },
    { role: "doctor", keys: ["settings.view"], can: false },
    { role: "cashier", keys: ["settings.view", "cashier.view"], can: true },
    { role: "clinic_owner", keys: ["settings.view"], can: true },
    // A role without a default list of its own gets the "staff" list.
    { role: "super_admin", keys: ["queue.view"], can: true },
    { role: "super_admin", keys: ["settings.view"], can: false },
    { role: "made_up", keys: ["appointments.view"], can: true },
    { role: "receptionist", keys: ["no_such.key"], can: false },
    { role: "clinic_owner", keys: [], can: false },
  ])("$role: can($keys) is $can", async ({ role, keys, can }) => {
    const fake = fakeClient(session({ clinic_id: "c-1", role }));
    const state = mount(fake.client);
    await fake.readStored();
    expect(state.current().can(...keys)).toBe(can);
  });

  it("a token without a role gets the staff set", async () => {
    const fake = fakeClient(session({ clinic_id: "c-1" }));
    const state = mount(fake.client);
    await fake.readStored();
    expect([...state.current().permissions].sort()).toEqual(
      ["appointments.view", "patients.view", "queue.view", "support.send_message", "support.view"].sort(),
    );
  });

  it("signs out this device only, leaving the account's other sessions alone", async () => {
    const fake = fakeClient(session({ clinic_id: "c-1", role: "cashier" }));
    const state = mount(fake.client);
    await fake.readStored();
    await state.current().signOut();
    expect(fake.signOut).toHaveBeenCalledExactlyOnceWith({ scope: "local" });
  });

  it("reports a failed sign-out and unsubscribes when it goes away", async () => {
    const fake = fakeClient(null, new Error("network down"));
    const state = mount(fake.client);
    await fake.readStored();
    await expect(state.current().signOut()).rejects.toThrow("network down");
    state.unmount();
    expect(fake.unsubscribe).toHaveBeenCalledOnce();
  });
});
