import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { TulporApiError, type BookableService, type CheckoutBody, type ReferralRow } from "@tulpor/api-client";
import { Card } from "@tulpor/ui-web";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { QrPaymentDialog } from "../payments/qr-payment-dialog";
import { NewPatientDialog } from "./patients/new-patient-dialog";
import { ReferralsInbox } from "./referrals/referrals-inbox";
import { ShiftBar } from "../shifts/shift-bar";
import { api } from "../../lib/api";
import { SHIFT_KEYS } from "../shifts/query-keys";
import { toastError } from "../../lib/toast-error";
import { cartTotal } from "./cart";
import { cartKeyDelta, isTypingTarget } from "./cart-keys";
import { CartPanel } from "./cart-panel";
import { priceChangeText, repriceCart, type PriceChange } from "./cart-prices";
import { buildCheckoutBody, hasDiscount, type CheckoutBlock } from "./checkout-body";
import { DiscountReasonField } from "./discount-reason-field";
import { OpenDebtsPanel } from "./open-debts-panel";
import { ConfirmCheckoutDialog } from "./confirm-checkout-dialog";
import { DoctorPicker } from "./doctor-picker";
import { PatientPicker } from "./patient-picker";
import { needsQrPayment, qrProviderOf } from "./payment-methods";
import { PaymentPanel } from "./payment-panel";
import { printPaymentReceipt } from "./print-payment-receipt";
import { receiptFromCheckout, type ReceiptData } from "./receipt";
import { ReceiptDialog } from "./receipt-dialog";
import { ServicePicker } from "./service-picker";
import { useClinicProfile } from "./use-clinic-profile";
import { useErrorToast } from "./use-error-toast";
import { useAuth } from "../../providers/auth-context";
import { ReceptionJournal } from "../journal/reception-journal";
import { useReceptionForm } from "./use-reception-form";
import { amountOf } from "./reception-form";

export const DESK_KEYS = {
  doctors: ["doctors", "list"] as const,
  services: ["services", "list"] as const,
};

const BLOCK_KEYS: Record<CheckoutBlock, string> = {
  "Bemor tanlanmagan": "reception.desk.noPatient",
  "Xizmat tanlanmagan": "reception.desk.noService",
  "Summani to‘g‘ri kiriting": "reception.desk.badAmount",
  "Chegirma sababini yozing": "reception.desk.discountReasonMissing",
};

/** The pause between a paid QR invoice closing its dialog and the confirmation opening. */
const QR_TO_CONFIRM_MS = 200;

function Section({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <Card className="flex flex-col gap-3 p-4">
      <div className="flex items-baseline justify-between gap-2">
        <h2 className="font-semibold">{title}</h2>
        {hint && <span className="text-xs text-muted-foreground">{hint}</span>}
      </div>
      {children}
    </Card>
  );
}

/** The signed-in user's name for the receipt's cashier line, else the e-mail. */
function signedInNameOf(user: { email?: string | null; user_metadata?: Record<string, unknown> } | null): string | null {
  const name = user?.user_metadata?.full_name;
  if (typeof name === "string" && name.trim() !== "") return name.trim();
  return user?.email || null;
}

/** The reception desk: patient, doctor, services, payment and completion in one screen. */
export function ReceptionPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [form, dispatch] = useReceptionForm();
  const { clinicName } = useClinicProfile();
  const { user, can } = useAuth();
  const mayDiscount = can("reception.discount");
  const signedInName = signedInNameOf(user);
  const [newPatientOpen, setNewPatientOpen] = useState(false);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [qrOpen, setQrOpen] = useState(false);
  const [receipt, setReceipt] = useState<ReceiptData | null>(null);
  const [printing, setPrinting] = useState(false);
  // Set when the server refused the cart's prices; cleared once they are re-read.
  const [pricesStale, setPricesStale] = useState(false);
  const [priceChanges, setPriceChanges] = useState<PriceChange[]>([]);
  const [refreshingPrices, setRefreshingPrices] = useState(false);
  const confirmTimer = useRef<number | undefined>(undefined);

  const doctors = useQuery({ queryKey: DESK_KEYS.doctors, queryFn: () => api.doctors.list() });
  const services = useQuery({ queryKey: DESK_KEYS.services, queryFn: () => api.services.list() });
  const shift = useQuery({ queryKey: SHIFT_KEYS.active, queryFn: () => api.shifts.active(), refetchInterval: 30_000 });
  useErrorToast(doctors.error);
  useErrorToast(services.error);

  const total = cartTotal(form.cart);
  const shiftId = shift.data?.id ?? null;
  const doctorList = doctors.data ?? [];
  const chosenDoctor = doctorList.find((doctor) => doctor.id === form.doctor) ?? null;

  // "+"/"=" and "-"/"_" change the last cart line, except while typing in a field.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey || isTypingTarget(event.target)) return;
      const delta = cartKeyDelta(event.key);
      if (delta === 0) return;
      event.preventDefault();
      dispatch({ type: "changeLastQuantity", delta });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [dispatch]);

  useEffect(() => () => window.clearTimeout(confirmTimer.current), []);

  const checkout = useMutation({ mutationFn: (body: CheckoutBody) => api.reception.checkout(body) });

  const complete = (withReceipt: boolean) => {
    const built = buildCheckoutBody(form);
    if ("block" in built) {
      toast.error(t(BLOCK_KEYS[built.block], built.block));
      return;
    }
    const submitted = form;
    checkout.mutate(built.body, {
      onSuccess: (result) => {
        toast.success(t("reception.desk.completed", "Qabul yakunlandi"));
        setConfirmOpen(false);
        void queryClient.invalidateQueries({ queryKey: ["patients"] });
        void queryClient.invalidateQueries({ queryKey: ["queues"] });
        // The visit is done: the form (and its stored draft) empties now, so that a reload while
        // the receipt is shown cannot bring the visit back to be charged again.
        dispatch({ type: "reset" });
        setPriceChanges([]);
        setPricesStale(false);
        if (withReceipt) setReceipt(receiptFromCheckout(result, submitted, signedInName));
      },
      onError: (error) => {
        toastError(error);
        if (error instanceof TulporApiError && error.code === "PRICE_CHANGED") {
          setConfirmOpen(false);
          setPricesStale(true);
        }
      },
    });
  };

  /** Re-reads the catalogue and puts its current prices in the cart, showing what changed. */
  const refreshPrices = async () => {
    setRefreshingPrices(true);
    try {
      const result = await services.refetch();
      if (!result.data) throw result.error ?? new Error("");
      const { cart, changes } = repriceCart(form.cart, result.data);
      dispatch({ type: "replaceCart", cart });
      setPriceChanges(changes);
      setPricesStale(false);
      if (changes.length === 0) toast.info(t("reception.desk.pricesSame", "Narxlar o‘zgarmagan"));
      else toast.warning(t("reception.desk.pricesUpdated", "Narxlar yangilandi"), { description: changes.map((change) => priceChangeText(change, t)).join("\n") });
    } catch (error) {
      toastError(error, t("reception.desk.pricesFailed", "Narxlarni o‘qib bo‘lmadi"));
    } finally {
      setRefreshingPrices(false);
    }
  };

  const resetVisit = () => {
    setReceipt(null);
    dispatch({ type: "reset" });
  };

  const print = async () => {
    if (!receipt) return;
    setPrinting(true);
    try {
      await printPaymentReceipt(receipt, clinicName);
    } catch (error) {
      toastError(error, t("reception.desk.printFailed", "Chop etib bo‘lmadi"));
    } finally {
      setPrinting(false);
    }
  };

  const receiveReferral = (row: ReferralRow) => {
    const service: BookableService | null = row.service ? (services.data?.find((s) => s.id === row.service?.id) ?? null) : null;
    const patient = row.patient ?? { id: row.patient_id, full_name: "", phone: null };
    dispatch({ type: "receiveReferral", patient: { id: patient.id, full_name: patient.full_name, phone: patient.phone }, service });
  };

  const paidNow = amountOf(form.paid);
  const qrAmount = paidNow > 0 ? paidNow : total;
  const provider = qrProviderOf(form.paymentMethod);

  return (
    <section className="mx-auto flex max-w-7xl flex-col gap-4 p-4 lg:p-6" data-testid="reception-page">
      <header className="flex flex-col gap-3">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-primary">{t("reception.desk.eyebrow", "Qabulxona")}</p>
          <h1 className="text-2xl font-semibold">{t("reception.desk.title", "Bemor qabul qilish")}</h1>
          <p className="text-sm text-muted-foreground">{t("reception.desk.description", "Bemor ma'lumoti, xizmatlar, to‘lov va navbat — bitta oynada.")}</p>
        </div>
        <ShiftBar />
      </header>

      <ReferralsInbox onReceive={receiveReferral} />

      <div className="grid gap-4 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
        <div className="flex flex-col gap-4">
          <Section title={t("reception.desk.patientSection", "1. Bemor")}>
            <PatientPicker
              patient={form.patient}
              onSelect={(patient) => dispatch({ type: "selectPatient", patient })}
              onNewPatient={() => setNewPatientOpen(true)}
            />
          </Section>
          <Section title={t("reception.desk.doctorSection", "2. Shifokor (ixtiyoriy)")}>
            {doctors.isPending ? (
              <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
            ) : (
              <DoctorPicker doctors={doctorList} doctorId={form.doctor} onChange={(doctorId) => dispatch({ type: "setDoctor", doctorId })} />
            )}
          </Section>
          <Section title={t("reception.desk.servicesSection", "3. Xizmatlar")} hint={t("reception.desk.keysHint", "+ / − miqdorni o‘zgartiradi")}>
            {services.isPending ? (
              <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
            ) : (
              <ServicePicker services={services.data ?? []} onAdd={(service) => dispatch({ type: "addService", service })} />
            )}
          </Section>
        </div>

        <Card className="flex h-fit flex-col gap-4 p-4 lg:sticky lg:top-4">
          {form.patient && (
            <OpenDebtsPanel
              patientId={form.patient.id}
              patientName={form.patient.full_name}
              cashierName={signedInName}
              shiftOpen={shiftId !== null}
              onSettled={setReceipt}
            />
          )}
          <CartPanel
            cart={form.cart}
            doctor={chosenDoctor}
            onClearDoctor={() => dispatch({ type: "setDoctor", doctorId: null })}
            onQuantity={(serviceId, delta) => dispatch({ type: "changeQuantity", serviceId, delta })}
            onRemove={(serviceId) => dispatch({ type: "removeLine", serviceId })}
            onRefreshPrices={pricesStale ? () => void refreshPrices() : null}
            refreshingPrices={refreshingPrices}
            priceChanges={priceChanges}
            onDiscount={mayDiscount ? (serviceId, amountUzs) => dispatch({ type: "setDiscount", serviceId, amountUzs }) : null}
          />
          {mayDiscount && hasDiscount(form) && (
            <DiscountReasonField reason={form.discountReason} onChange={(reason) => dispatch({ type: "setDiscountReason", reason })} />
          )}
          <PaymentPanel
            form={form}
            total={total}
            dispatch={dispatch}
            shiftOpen={shiftId !== null}
            busy={checkout.isPending}
            onComplete={() => (needsQrPayment(form) ? setQrOpen(true) : setConfirmOpen(true))}
          />
        </Card>
      </div>

      {can("cashier.view") && <ReceptionJournal />}

      <NewPatientDialog
        open={newPatientOpen}
        onOpenChange={setNewPatientOpen}
        onCreated={(patient) => {
          dispatch({
            type: "selectPatient",
            patient: { id: patient.id, full_name: patient.full_name, last_name: patient.last_name, phone: patient.phone, dob: patient.dob },
          });
          setNewPatientOpen(false);
        }}
      />
      {provider && (
        <QrPaymentDialog
          open={qrOpen}
          onOpenChange={setQrOpen}
          provider={provider}
          amountUzs={qrAmount}
          patientId={form.patient?.id ?? null}
          shiftId={shiftId}
          onPaid={(invoiceId) => {
            dispatch({ type: "qrPaid", invoiceId, amountUzs: qrAmount });
            setQrOpen(false);
            window.clearTimeout(confirmTimer.current);
            confirmTimer.current = window.setTimeout(() => setConfirmOpen(true), QR_TO_CONFIRM_MS);
          }}
        />
      )}
      <ConfirmCheckoutDialog
        open={confirmOpen}
        onOpenChange={(open) => {
          if (!checkout.isPending) setConfirmOpen(open);
        }}
        patientName={form.patient?.full_name ?? ""}
        lineCount={form.cart.length}
        total={total}
        busy={checkout.isPending}
        onComplete={complete}
      />
      <ReceiptDialog receipt={receipt} printing={printing} onPrint={() => void print()} onDone={resetVisit} />
    </section>
  );
}
