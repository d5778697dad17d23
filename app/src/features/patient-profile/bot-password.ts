/** Capital letters without I and O, digits 2–9, small letters without l and o: 56 signs that cannot be mistaken for each other. */
export const PASSWORD_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789abcdefghijkmnpqrstuvwxyz";
export const PASSWORD_LENGTH = 10;

type RandomSource = (bytes: Uint8Array<ArrayBuffer>) => Uint8Array<ArrayBuffer>;

const cryptoRandom: RandomSource = (bytes) => crypto.getRandomValues(bytes);

/**
 * A password of 10 signs of the alphabet, each drawn from a cryptographically secure source.
 * Bytes at or above the largest multiple of 56 are drawn again, so every sign is equally likely.
 */
export function generatePassword(random: RandomSource = cryptoRandom): string {
  const size = PASSWORD_ALPHABET.length;
  const limit = 256 - (256 % size);
  let password = "";
  while (password.length < PASSWORD_LENGTH) {
    for (const byte of random(new Uint8Array(PASSWORD_LENGTH * 2))) {
      if (byte >= limit) continue;
      password += PASSWORD_ALPHABET.charAt(byte % size);
      if (password.length === PASSWORD_LENGTH) break;
    }
  }
  return password;
}

export const BOT_NAME = "@TulporAppBot";

/** What "Nusxalash" puts on the clipboard. */
export function credentialsText(username: string, password: string): string {
  return `Username: ${username}\nParol: ${password}\nBot: ${BOT_NAME}`;
}
