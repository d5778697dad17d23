import { describe, expect, it } from "vitest";
import { PASSWORD_ALPHABET, PASSWORD_LENGTH, credentialsText, generatePassword } from "./bot-password";
import { ageYears, genderKey } from "./profile-text";

describe("age and gender", () => {
  const now = new Date("2026-12-16T12:00:00Z");
  it("counts whole years of 365.25 days", () => {
    expect(ageYears("1996-12-15", now)).toBe(30);
    expect(ageYears("1996-12-17", now)).toBe(29);
  });

  it.each([null, undefined, "", "not a date", "2030-01-01"])("has no age for %j", (dob) => {
    expect(ageYears(dob, now)).toBeNull();
  });

  it("knows only male and female", () => {
    expect([genderKey("male"), genderKey("female"), genderKey("other"), genderKey(null)]).toEqual(["male", "female", null, null]);
  });
});

describe("bot password", () => {
  it("has 56 signs without I, O, l, o, 0 and 1", () => {
    expect(PASSWORD_ALPHABET).toHaveLength(56);
    expect(new Set(PASSWORD_ALPHABET).size).toBe(56);
    expect(PASSWORD_ALPHABET).not.toMatch(/[IOlo01]/);
  });

  it("is 10 signs of the alphabet", () => {
    const password = generatePassword();
    expect(password).toHaveLength(PASSWORD_LENGTH);
    expect(password).toMatch(new RegExp(`^[${PASSWORD_ALPHABET}]+$`));
  });

  it("draws again bytes that would favour the first signs", () => {
    // 224 = 4 × 56: bytes from 224 up are dropped, so 230 never becomes sign 230 % 56 = 6.
    let call = 0;
    const random = (bytes: Uint8Array<ArrayBuffer>) => {
      bytes.fill(call === 0 ? 230 : 57);
      call += 1;
      return bytes;
    };
    expect(generatePassword(random)).toBe(PASSWORD_ALPHABET[1]?.repeat(10));
  });

  it("copies three lines for the patient", () => {
    expect(credentialsText("alisher2026", "Ab3dEf5hJk")).toBe("Username: alisher2026\nParol: Ab3dEf5hJk\nBot: @TulporAppBot");
  });
});
