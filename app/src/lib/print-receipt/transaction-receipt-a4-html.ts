import { escapeHtml } from "./html-escape";
import { given, nameOrDash } from "./html-parts";
import { receiptMoney, receiptSum } from "./money-text";
import type { TransactionA4Item, TransactionReceiptA4Args } from "./types";

function metaPair(key: string, valueHtml: string): string {
  return `<div class="k">${escapeHtml(key)}</div><div>${valueHtml}</div>`;
}

function itemRow(item: TransactionA4Item, index: number): string {
  const cells = [
    `<td>${index + 1}</td>`,
    `<td>${escapeHtml(item.name)}</td>`,
    `<td class="r">${escapeHtml(receiptMoney(item.qty))}</td>`,
    `<td class="r">${escapeHtml(receiptMoney(item.unitPrice))}</td>`,
    `<td class="r">${escapeHtml(receiptMoney(item.discount))}</td>`,
    `<td class="r">${escapeHtml(receiptMoney(item.amount))}</td>`,
  ];
  return `<tr>${cells.join("")}</tr>`;
}

function totalRow(label: string, amount: number, grand = false): string {
  return `<div class="${grand ? "row grand" : "row"}"><span>${escapeHtml(label)}</span><span>${escapeHtml(receiptSum(amount))}</span></div>`;
}

/** A payment's copy on an A4 page (for printA4Document). */
export function transactionReceiptA4Html(args: TransactionReceiptA4Args): string {
  const meta = [metaPair("Bemor:", `<b>${escapeHtml(nameOrDash(args.patientName))}</b>`)];
  meta.push(given(args.patientPhone) ? metaPair("Telefon:", escapeHtml(args.patientPhone)) : `<div></div><div></div>`);
  if (given(args.doctorName)) meta.push(metaPair("Shifokor:", escapeHtml(args.doctorName)));
  if (given(args.cashierName)) meta.push(metaPair("Kassir:", escapeHtml(args.cashierName)));
  if (given(args.paymentMethod)) meta.push(metaPair("To'lov usuli:", escapeHtml(args.paymentMethod)));

  const head = ["#", "Xizmat", "Soni", "Narx", "Chegirma", "Summa"]
    .map((title, index) => `<th${index >= 2 ? ` class="r"` : ""}>${escapeHtml(title)}</th>`)
    .join("");
  const totals = [totalRow("Jami:", args.totalUzs), totalRow("To'langan:", args.paidUzs)];
  if (args.debtUzs > 0) totals.push(totalRow("Qarz:", args.debtUzs));
  totals.push(totalRow("Yakuniy:", args.totalUzs, true));

  return [
    `<div class="head">`,
    `<div><h1>${escapeHtml(args.clinicName)}</h1><div>${escapeHtml("TO'LOV CHEKI (nusxa)")}</div></div>`,
    `<div class="r"><div>${escapeHtml(`№ ${args.transactionId}`)}</div><div>${escapeHtml(args.date)}</div></div>`,
    `</div>`,
    `<div class="meta">${meta.join("")}</div>`,
    `<table><thead><tr>${head}</tr></thead><tbody>${args.items.map(itemRow).join("")}</tbody></table>`,
    `<div class="totals">${totals.join("")}</div>`,
    `<div class="foot">${escapeHtml(`Bu hujjat chek nusxasi sifatida qayta chop etilgan. Sana: ${args.date}`)}</div>`,
  ].join("");
}
