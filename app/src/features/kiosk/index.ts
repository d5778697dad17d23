export { KioskPage } from "./kiosk-page";
