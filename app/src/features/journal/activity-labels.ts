import type { ActivityRecord } from "./feed-types";
import type { Label } from "./journal-labels";

/** Activity groups by the action's prefix; the first match wins. */
export const ACTIVITY_GROUPS: readonly (Label & { prefix: string })[] = [
  { prefix: "lab.", labelKey: "journal.activityGroup.lab", label: "Laboratoriya" },
  { prefix: "doctor.", labelKey: "journal.activityGroup.doctor", label: "Shifokor" },
  { prefix: "diagnostic", labelKey: "journal.activityGroup.diagnostic", label: "Diagnostika" },
  { prefix: "queue.", labelKey: "journal.activityGroup.queue", label: "Navbat" },
  { prefix: "appointment", labelKey: "journal.activityGroup.appointment", label: "Qabulxona" },
  { prefix: "reception.", labelKey: "journal.activityGroup.reception", label: "Qabulxona" },
  { prefix: "patient.", labelKey: "journal.activityGroup.patient", label: "Bemorlar" },
  { prefix: "inpatient.", labelKey: "journal.activityGroup.inpatient", label: "Statsionar" },
  { prefix: "care.", labelKey: "journal.activityGroup.care", label: "Statsionar" },
  { prefix: "nurse", labelKey: "journal.activityGroup.nurse", label: "Hamshira" },
  { prefix: "emergency.", labelKey: "journal.activityGroup.emergency", label: "Shoshilinch" },
  { prefix: "prescription.", labelKey: "journal.activityGroup.prescription", label: "Retsept" },
  { prefix: "pharmacy.", labelKey: "journal.activityGroup.pharmacy", label: "Dorixona" },
  { prefix: "referral.", labelKey: "journal.activityGroup.referral", label: "Yo‘naltirish" },
];

export const OTHER_ACTIVITY_GROUP: Label = { labelKey: "journal.activityGroup.other", label: "Boshqa" };

export function activityGroup(action: string): Label {
  return ACTIVITY_GROUPS.find((group) => action.startsWith(group.prefix)) ?? OTHER_ACTIVITY_GROUP;
}

/** Labels of the known action codes; an unknown code is shown as it is. */
export const ACTION_LABELS: Readonly<Record<string, Label>> = {
  "lab.ordered": { labelKey: "journal.action.labOrdered", label: "Tahlil buyurtma berildi" },
  "lab.collected": { labelKey: "journal.action.labCollected", label: "Namuna olindi" },
  "lab.running": { labelKey: "journal.action.labRunning", label: "Tahlil jarayonga olindi" },
  "lab.completed": { labelKey: "journal.action.labCompleted", label: "Tahlil tugallandi" },
  "lab.reported": { labelKey: "journal.action.labReported", label: "Tahlil natijasi yuborildi" },
  "lab.delivered": { labelKey: "journal.action.labDelivered", label: "Natija topshirildi" },
  "lab.canceled": { labelKey: "journal.action.labCanceled", label: "Tahlil bekor qilindi" },
  "lab.result_recorded": { labelKey: "journal.action.labResultRecorded", label: "Natija kiritildi" },
  "lab.result_validated": { labelKey: "journal.action.labResultValidated", label: "Natija tasdiqlandi" },
  "lab.result_rejected": { labelKey: "journal.action.labResultRejected", label: "Natija rad etildi" },
  "lab.sample_created": { labelKey: "journal.action.labSampleCreated", label: "Probirka yaratildi" },
  "lab.sample_status": { labelKey: "journal.action.labSampleStatus", label: "Namuna holati o‘zgardi" },
  "doctor.vitals_recorded": { labelKey: "journal.action.doctorVitalsRecorded", label: "Vital belgilar yozildi" },
  "doctor.consultation_saved": { labelKey: "journal.action.doctorConsultationSaved", label: "Konsultatsiya saqlandi" },
  "doctor.history_updated": { labelKey: "journal.action.doctorHistoryUpdated", label: "Kasallik tarixi yangilandi" },
  "doctor.file_added": { labelKey: "journal.action.doctorFileAdded", label: "Fayl yuklandi" },
  "doctor.file_deleted": { labelKey: "journal.action.doctorFileDeleted", label: "Fayl o‘chirildi" },
  "doctor.template_created": { labelKey: "journal.action.doctorTemplateCreated", label: "Shablon yaratildi" },
  "diagnostic.ordered": { labelKey: "journal.action.diagnosticOrdered", label: "Diagnostika buyurtma berildi" },
  "diagnostic.completed": { labelKey: "journal.action.diagnosticCompleted", label: "Diagnostika tugallandi" },
  "queue.joined": { labelKey: "journal.action.queueJoined", label: "Navbatga qo‘shildi" },
  "queue.called_next": { labelKey: "journal.action.queueCalledNext", label: "Keyingi bemor chaqirildi" },
  "queue.called": { labelKey: "journal.action.queueCalled", label: "Bemor chaqirildi" },
  "queue.accepted": { labelKey: "journal.action.queueAccepted", label: "Bemor qabul qilindi" },
  "queue.completed": { labelKey: "journal.action.queueCompleted", label: "Qabul yakunlandi" },
  "queue.skipped": { labelKey: "journal.action.queueSkipped", label: "Navbat o‘tkazib yuborildi" },
  "appointment.scheduled": { labelKey: "journal.action.appointmentScheduled", label: "Qabul belgilandi" },
  "appointment.rescheduled": { labelKey: "journal.action.appointmentRescheduled", label: "Qabul ko‘chirildi" },
  "reception.checkout": { labelKey: "journal.action.receptionCheckout", label: "Qabulxona to‘lovi" },
  "patient.registered": { labelKey: "journal.action.patientRegistered", label: "Bemor ro‘yxatga olindi" },
  "patient.updated": { labelKey: "journal.action.patientUpdated", label: "Bemor ma’lumoti yangilandi" },
  "patient.deleted": { labelKey: "journal.action.patientDeleted", label: "Bemor o‘chirildi" },
  "inpatient.admitted": { labelKey: "journal.action.inpatientAdmitted", label: "Statsionarga yotqizildi" },
  "inpatient.transferred": { labelKey: "journal.action.inpatientTransferred", label: "Boshqa palataga ko‘chirildi" },
  "inpatient.discharged": { labelKey: "journal.action.inpatientDischarged", label: "Statsionardan chiqarildi" },
  "inpatient.vitals_recorded": { labelKey: "journal.action.inpatientVitalsRecorded", label: "Statsionar vital belgilar" },
  "care.scheduled": { labelKey: "journal.action.careScheduled", label: "Parvarish rejalashtirildi" },
  "care.performed": { labelKey: "journal.action.carePerformed", label: "Parvarish bajarildi" },
  "care.skipped": { labelKey: "journal.action.careSkipped", label: "Parvarish o‘tkazib yuborildi" },
  "nurse_task.created": { labelKey: "journal.action.nurseTaskCreated", label: "Hamshira vazifasi yaratildi" },
  "nurse_task.updated": { labelKey: "journal.action.nurseTaskUpdated", label: "Hamshira vazifasi yangilandi" },
  "emergency.triggered": { labelKey: "journal.action.emergencyTriggered", label: "Shoshilinch chaqiriq" },
  "emergency.acknowledged": { labelKey: "journal.action.emergencyAcknowledged", label: "Shoshilinch qabul qilindi" },
  "emergency.resolved": { labelKey: "journal.action.emergencyResolved", label: "Shoshilinch hal qilindi" },
  "prescription.created": { labelKey: "journal.action.prescriptionCreated", label: "Retsept yaratildi" },
  "prescription.signed": { labelKey: "journal.action.prescriptionSigned", label: "Retsept imzolandi" },
  "prescription.canceled": { labelKey: "journal.action.prescriptionCanceled", label: "Retsept bekor qilindi" },
};

export function actionLabel(action: string): Label | null {
  return Object.hasOwn(ACTION_LABELS, action) ? (ACTION_LABELS[action] ?? null) : null;
}

/** The records whose actor's name or action code holds the text, ignoring case. */
export function filterActivity(records: readonly ActivityRecord[], text: string): ActivityRecord[] {
  const needle = text.trim().toLocaleLowerCase();
  if (needle === "") return [...records];
  return records.filter(
    (record) =>
      record.action.toLocaleLowerCase().includes(needle) || (record.actor?.full_name ?? "").toLocaleLowerCase().includes(needle),
  );
}
