export { decodeJwtPayload } from "./jwt";
export { sessionTokensFromFragment, sessionTokensFromLink, type SessionTokens } from "./session-tokens";
export { SLUG_MAX_LENGTH, slugify } from "./slug";
export { formatUzs, readNonNegativeWhole, readWholeNumber } from "./money";
export { AMOUNT_MESSAGES, MONEY_MAX_UZS, readAmount, type AmountOptions, type AmountReading } from "./amount";
