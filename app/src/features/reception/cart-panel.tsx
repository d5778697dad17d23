import type { Doctor } from "@tulpor/api-client";
import { Button } from "@tulpor/ui-web";
import { Minus, Plus, RefreshCw, ShoppingCart, Trash2, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { cartTotal, lineAmount, pickName, type CartItem } from "./cart";
import { priceChangeText, type PriceChange } from "./cart-prices";
import { currency } from "./money-text";
import { AmountInput } from "../payments/amount-input";
import { chosenDoctorCaption } from "./position-labels";

export interface CartPanelProps {
  cart: readonly CartItem[];
  doctor: Doctor | null;
  onClearDoctor: () => void;
  onQuantity: (serviceId: string, delta: number) => void;
  onRemove: (serviceId: string) => void;
  /** Set after the server refused the cart's prices: offers re-reading them. */
  onRefreshPrices?: (() => void) | null;
  refreshingPrices?: boolean;
  /** What the last re-reading changed, line by line. */
  priceChanges?: readonly PriceChange[];
  /** Given to users who may discount: each line gets a discount field. */
  onDiscount?: ((serviceId: string, amountUzs: number) => void) | null;
}

/** The cart: the chosen doctor, the lines with −/+ and remove, and the total. */
export function CartPanel({ cart, doctor, onClearDoctor, onQuantity, onRemove, onRefreshPrices, refreshingPrices = false, priceChanges = [], onDiscount }: CartPanelProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-3" data-testid="cart">
      <div className="flex items-center justify-between">
        <h2 className="flex items-center gap-2 font-semibold">
          <ShoppingCart className="h-4 w-4" aria-hidden />
          {t("reception.desk.cart", "Savatcha")}
        </h2>
        <span className="rounded-full bg-muted px-2.5 py-0.5 text-xs font-medium" data-testid="cart-count">
          {t("reception.desk.cartCount", "{{count}} xizmat", { count: cart.length })}
        </span>
      </div>

      {doctor && (
        <div className="flex items-center gap-2 rounded-lg bg-primary/10 px-3 py-2 text-sm" data-testid="cart-doctor">
          <div className="min-w-0 flex-1">
            <div className="truncate font-medium">{doctor.full_name}</div>
            <div className="text-xs text-muted-foreground">{chosenDoctorCaption(doctor, t)}</div>
          </div>
          <Button variant="ghost" size="icon" title={t("reception.desk.clearDoctor", "Shifokorni bekor qilish")} aria-label={t("reception.desk.clearDoctor", "Shifokorni bekor qilish")} onClick={onClearDoctor}>
            <X className="h-4 w-4" aria-hidden />
          </Button>
        </div>
      )}

      {cart.length === 0 ? (
        <p className="py-4 text-center text-sm text-muted-foreground">{t("reception.desk.cartEmpty", "Xizmatlarni tanlang")}</p>
      ) : (
        <ul className="flex flex-col divide-y divide-border" aria-label={t("reception.desk.cart", "Savatcha")}>
          {cart.map((item) => {
            const name = pickName(item.service);
            return (
              <li key={item.service.id} className="flex flex-col gap-1.5 py-2" data-testid="cart-line">
                <div className="flex items-start gap-2">
                  <span className="min-w-0 flex-1 text-sm font-medium">{name}</span>
                  <Button variant="ghost" size="icon" className="h-7 w-7 shrink-0" aria-label={t("reception.desk.removeLine", "{{name}} — olib tashlash", { name })} onClick={() => onRemove(item.service.id)}>
                    <Trash2 className="h-3.5 w-3.5" aria-hidden />
                  </Button>
                </div>
                <div className="flex items-center gap-2">
                  <span className="flex-1 text-xs text-muted-foreground">{currency(item.service.price_uzs)}</span>
                  <Button variant="outline" size="icon" className="h-7 w-7" aria-label={`− ${name}`} onClick={() => onQuantity(item.service.id, -1)}>
                    <Minus className="h-3.5 w-3.5" aria-hidden />
                  </Button>
                  <span className="w-6 text-center text-sm font-semibold" data-testid="cart-quantity">
                    {item.quantity}
                  </span>
                  <Button variant="outline" size="icon" className="h-7 w-7" aria-label={`+ ${name}`} onClick={() => onQuantity(item.service.id, 1)}>
                    <Plus className="h-3.5 w-3.5" aria-hidden />
                  </Button>
                  <span className="w-28 text-right text-sm font-medium">{currency(lineAmount(item))}</span>
                </div>
                {onDiscount && (
                  <div className="flex items-center gap-2 text-xs text-muted-foreground">
                    <span className="flex-1">{t("reception.desk.discount", "Chegirma")}</span>
                    <div className="w-32">
                      <AmountInput label={t("reception.desk.discountOf", "{{name}} — chegirma", { name })} value={item.discount_uzs} onValue={(amount) => onDiscount(item.service.id, amount)} className="h-8" />
                    </div>
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      )}

      {onRefreshPrices && (
        <Button variant="outline" disabled={refreshingPrices} onClick={onRefreshPrices}>
          <RefreshCw className="h-4 w-4" aria-hidden />
          {t("reception.desk.refreshPrices", "Narxlarni yangilash")}
        </Button>
      )}
      {priceChanges.length > 0 && (
        <ul className="flex flex-col gap-1 rounded-lg bg-amber-100 px-3 py-2 text-sm text-amber-900 dark:bg-amber-900/40 dark:text-amber-200" data-testid="price-changes" aria-label={t("reception.desk.priceChanges", "Narxi o‘zgargan xizmatlar")}>
          {priceChanges.map((change) => (
            <li key={change.serviceId}>{priceChangeText(change, t)}</li>
          ))}
        </ul>
      )}

      <div className="flex items-center justify-between border-t border-border pt-3">
        <span className="font-semibold">{t("reception.desk.total", "Jami")}</span>
        <span className="text-lg font-bold" data-testid="cart-total">
          {currency(cartTotal(cart))}
        </span>
      </div>
    </div>
  );
}
