export { PatientProfilePage } from "./patient-profile-page";
