import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AUTOSAVE_DELAY_MS, createSaveQueue } from "./save-queue";

/** A save whose end the test decides, counting how many run at once. */
function controlledSaves() {
  const started: string[] = [];
  const finishers: (() => void)[] = [];
  const failers: ((error: Error) => void)[] = [];
  let running = 0;
  let mostAtOnce = 0;
  const save = (label: string) => () =>
    new Promise<string>((resolve, reject) => {
      started.push(label);
      running += 1;
      mostAtOnce = Math.max(mostAtOnce, running);
      finishers.push(() => {
        running -= 1;
        resolve(label);
      });
      failers.push((error) => {
        running -= 1;
        reject(error);
      });
    });
  return {
    started,
    save,
    finish: (index: number) => finishers[index]?.(),
    fail: (index: number) => failers[index]?.(new Error("tarmoq")),
    mostAtOnce: () => mostAtOnce,
  };
}

/** Lets settled promises run their continuations. */
const settle = () => vi.advanceTimersByTimeAsync(0);

describe("the consultation form's save queue", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("sends one draft per pause, counted from the last change", async () => {
    const saves = controlledSaves();
    const queue = createSaveQueue(saves.save("auto"));
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(1500);
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(1500);
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS - 1);
    expect(saves.started).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves.started).toEqual(["auto"]);
    await vi.advanceTimersByTimeAsync(10 * AUTOSAVE_DELAY_MS);
    expect(saves.started).toEqual(["auto"]);
  });

  it("sends nothing when the texts are emptied before the pause ends", async () => {
    const saves = controlledSaves();
    const queue = createSaveQueue(saves.save("auto"));
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(1000);
    queue.changed(true);
    await vi.advanceTimersByTimeAsync(10 * AUTOSAVE_DELAY_MS);
    expect(saves.started).toEqual([]);
  });

  it("never sends two saves at once: a pause during a slow save waits for it, and pauses meanwhile add one save", async () => {
    const saves = controlledSaves();
    const queue = createSaveQueue(saves.save("auto"));
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(saves.started).toEqual(["auto"]);
    // Two more pauses while the first save is still on its way.
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(saves.started).toEqual(["auto"]);
    saves.finish(0);
    await settle();
    expect(saves.started).toEqual(["auto", "auto"]);
    saves.finish(1);
    await settle();
    expect(saves.started).toEqual(["auto", "auto"]);
    expect(saves.mostAtOnce()).toBe(1);
  });

  it("lets a manual save or the signature replace a waiting autosave and wait for one sending", async () => {
    const saves = controlledSaves();
    const queue = createSaveQueue(saves.save("auto"));
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    queue.changed(false);
    const signed = queue.now(saves.save("sign"));
    await settle();
    expect(saves.started).toEqual(["auto"]);
    saves.finish(0);
    await settle();
    expect(saves.started).toEqual(["auto", "sign"]);
    saves.finish(1);
    await expect(signed).resolves.toBe("sign");
    // The change before the signature does not come back as a draft after it.
    await vi.advanceTimersByTimeAsync(10 * AUTOSAVE_DELAY_MS);
    expect(saves.started).toEqual(["auto", "sign"]);
  });

  it("goes on after a failed save and hands the failure to the one who asked", async () => {
    const saves = controlledSaves();
    const queue = createSaveQueue(saves.save("auto"));
    const first = queue.now(saves.save("draft"));
    const second = queue.now(saves.save("sign"));
    await settle();
    saves.fail(0);
    await expect(first).rejects.toThrow("tarmoq");
    await settle();
    expect(saves.started).toEqual(["draft", "sign"]);
    saves.finish(1);
    await expect(second).resolves.toBe("sign");
  });

  it("drops a waiting autosave when the form goes away", async () => {
    const saves = controlledSaves();
    const queue = createSaveQueue(saves.save("auto"));
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(1000);
    queue.dispose();
    queue.changed(false);
    await vi.advanceTimersByTimeAsync(10 * AUTOSAVE_DELAY_MS);
    expect(saves.started).toEqual([]);
  });
});
