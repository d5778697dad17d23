export { decodeJwtPayload } from "./jwt";
export { sessionTokensFromFragment, sessionTokensFromLink, type SessionTokens } from "./session-tokens";
