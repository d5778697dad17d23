export { ReceptionPage } from "./reception-page";
