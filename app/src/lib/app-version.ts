import appPackage from "../../package.json";

/** The running interface's version, as its package names it. */
export const APP_VERSION: string = appPackage.version;
