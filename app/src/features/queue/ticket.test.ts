import { describe, expect, it } from "vitest";
import { queueEntry } from "./queue-test-data";
import { ticketContent, ticketFromEntry, ticketHtmlArgs, type QueueTicket } from "./ticket";

const base: QueueTicket = {
  ticketNo: "T-12",
  date: "15/12/2026",
  time: "09:05",
  patientName: "Aliyev Sardor",
  doctorName: "Olimov Bekzod",
  doctorRole: "Shifokor",
  serviceName: "Konsultatsiya",
};

describe("the queue ticket's printout", () => {
  it("prints the ticket, the heading, the fields in order and the service, with footer and cut", () => {
    expect(ticketContent(base, "Shifo Nur")).toEqual({
      header: "Shifo Nur",
      lines: [
        { text: "T-12", align: "center", bold: true, double: true },
        { text: "NAVBAT RAQAMI", align: "center" },
        { text: "Sana: 15/12/2026" },
        { text: "Vaqt: 09:05" },
        { text: "Bemor: Aliyev Sardor" },
        { text: "Shifokor: Olimov Bekzod" },
        { text: "Soha: Shifokor" },
        { text: "Xizmat: Konsultatsiya" },
      ],
      footer: "Sog'ligingizga shifo tilaymiz!",
      cut: true,
    });
  });

  it.each([
    { name: "no service", ticket: { ...base, serviceName: null } },
    { name: "the dash", ticket: { ...base, serviceName: "—" } },
    { name: "blank", ticket: { ...base, serviceName: " " } },
  ])("leaves out the service line for $name", ({ ticket }) => {
    const texts = ticketContent(ticket, "Klinika").lines?.map((line) => line.text) ?? [];
    expect(texts.at(-1)).toBe("Soha: Shifokor");
    expect(ticketHtmlArgs(ticket, "Klinika").serviceName).toBeNull();
  });

  it("prints a dash for an unknown patient", () => {
    const texts = ticketContent({ ...base, patientName: "" }, "Klinika").lines?.map((line) => line.text);
    expect(texts).toContain("Bemor: —");
  });

  it("gives the browser printout the same values", () => {
    expect(ticketHtmlArgs(base, "Shifo Nur")).toEqual({
      clinicName: "Shifo Nur",
      ticketNo: "T-12",
      date: "15/12/2026",
      time: "09:05",
      patientName: "Aliyev Sardor",
      doctorName: "Olimov Bekzod",
      doctorRole: "Shifokor",
      serviceName: "Konsultatsiya",
    });
  });
});

describe("the ticket of a board card", () => {
  const at = new Date(2026, 11, 15, 14, 7);

  it.each([
    {
      name: "a full card",
      entry: queueEntry({ ticket_code: "B-3", patient: { id: "p", full_name: "Karimova Aziza" }, doctor: { id: "d", full_name: "Olimov Bekzod" } }),
      ticketNo: "B-3",
      patientName: "Karimova Aziza",
      doctorName: "Olimov Bekzod",
    },
    { name: "no code, no patient, no doctor", entry: queueEntry({ ticket_code: null, ticket_no: "44", patient: null, doctor: null }), ticketNo: "44", patientName: "—", doctorName: "—" },
  ])("$name", ({ entry, ticketNo, patientName, doctorName }) => {
    expect(ticketFromEntry(entry, at)).toEqual({ ticketNo, date: "15/12/2026", time: "14:07", patientName, doctorName, doctorRole: "—", serviceName: null });
  });
});
