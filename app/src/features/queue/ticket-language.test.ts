import { act } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";
import { queueTicketHtml } from "../../lib/print-receipt/queue-ticket-html";
import { receiptText } from "../../lib/print-receipt/receipt-language";
import { staffRoleLabel } from "../../lib/role-labels";
import { ticketContent, ticketHtmlArgs } from "./ticket";
import { walkInTicket } from "./walk-in";

afterEach(async () => {
  await act(() => i18n.changeLanguage("uz-Latn"));
});

describe("printouts keep the receipt language", () => {
  it.each(["ru", "uz-Cyrl", "tg", "en"])("a queue ticket printed while the screen is in %s is the Uzbek one", async (language) => {
    const print = () => {
      const ticket = walkInTicket({
        ticketNo: "N-015",
        doctor: { full_name: "Olimov Bekzod" },
        roleLabel: staffRoleLabel("doctor", receiptText),
        patient: { lastName: "Aliyev", firstName: "Sardor", phone: "", age: "35", gender: "male" },
        serviceName: "Konsultatsiya",
        now: new Date(2026, 11, 15, 9, 30),
      });
      return { lines: ticketContent(ticket, "Shifo Nur").lines?.map((line) => line.text), html: queueTicketHtml(ticketHtmlArgs(ticket, "Shifo Nur")) };
    };
    const uzbek = print();
    await act(() => i18n.changeLanguage(language));
    expect(i18n.t("staff.roles.doctor")).not.toBe("Shifokor");
    expect(print()).toEqual(uzbek);
    expect(uzbek.lines).toContain("Soha: Shifokor");
  });
});
