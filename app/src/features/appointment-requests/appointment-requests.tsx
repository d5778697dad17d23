export { AppointmentRequestsPage } from "./appointment-requests-page";
