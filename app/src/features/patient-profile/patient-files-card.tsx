import { useMutation, useQuery } from "@tanstack/react-query";
import { Button, Card, ConfirmDialog } from "@tulpor/ui-web";
import { Download, FileText, Trash2, Upload } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { toastError } from "../../lib/toast-error";
import { listFiles, recordFolder, removeFile, signedFileUrl, uploadFile, type StoredFile } from "../../lib/storage";
import { yearMonthDayText } from "../../lib/uz-moment";
import { useAuth } from "../../providers/auth-context";

export const PATIENT_FILES_BUCKET = "clinic-media";
/** The largest file the card offers to upload; the bucket's own limit is checked by the server. */
export const PATIENT_FILE_MAX_BYTES = 10 * 1024 * 1024;

/** The patient's documents (scans, results from elsewhere): uploaded privately, opened through a short-lived link. */
export function PatientFilesCard({ patientId }: { patientId: string }) {
  const { t } = useTranslation();
  const { clinicId } = useAuth();
  const input = useRef<HTMLInputElement>(null);
  const folder = clinicId ? recordFolder(clinicId, "patients", patientId) : null;
  const files = useQuery({
    queryKey: ["storage", PATIENT_FILES_BUCKET, folder],
    queryFn: () => listFiles(PATIENT_FILES_BUCKET, folder ?? ""),
    enabled: folder !== null,
  });
  const upload = useMutation({
    mutationFn: (file: File) => {
      if (!folder) throw new Error(t("patientProfile.files.noClinic", "Klinika aniqlanmadi"));
      if (file.size > PATIENT_FILE_MAX_BYTES) throw new Error(t("patientProfile.files.tooLarge", "Fayl juda katta (10 MB dan oshmasin)"));
      return uploadFile(PATIENT_FILES_BUCKET, folder, file);
    },
    onSuccess: () => {
      toast.success(t("patientProfile.files.uploaded", "Fayl yuklandi"));
      void files.refetch();
    },
    onError: (error) => toastError(error, t("patientProfile.files.uploadFailed", "Faylni yuklab bo'lmadi")),
  });
  const [removing, setRemoving] = useState<StoredFile | null>(null);
  const remove = useMutation({
    mutationFn: (file: StoredFile) => removeFile(PATIENT_FILES_BUCKET, file.path),
    onSuccess: () => {
      toast.success(t("patientProfile.fileActions.deleted", "Fayl o'chirildi"));
      void files.refetch();
    },
    onError: (error) => toastError(error, t("patientProfile.fileActions.deleteFailed", "Faylni o'chirib bo'lmadi")),
  });
  const download = (file: StoredFile) => {
    signedFileUrl(PATIENT_FILES_BUCKET, file.path, undefined, file.name).then(
      (url) => {
        const link = document.createElement("a");
        link.href = url;
        link.download = file.name;
        link.click();
      },
      (error: unknown) => toastError(error, t("patientProfile.files.openFailed", "Faylni ochib bo'lmadi")),
    );
  };
  const open = (path: string) => {
    // The tab is opened at once (inside the click) and pointed at the link when it arrives.
    const tab = window.open("about:blank", "_blank");
    signedFileUrl(PATIENT_FILES_BUCKET, path).then(
      (url) => {
        if (tab) tab.location.href = url;
        else window.location.assign(url);
      },
      (error: unknown) => {
        tab?.close();
        toastError(error, t("patientProfile.files.openFailed", "Faylni ochib bo'lmadi"));
      },
    );
  };

  return (
    <Card className="flex flex-col gap-3 p-4" data-testid="patient-files">
      <div className="flex items-center justify-between gap-2">
        <h2 className="font-semibold">{t("patientProfile.files.title", "Fayllar")}</h2>
        <input
          ref={input}
          type="file"
          className="hidden"
          data-testid="patient-file-input"
          onChange={(event) => {
            const file = event.target.files?.[0];
            if (file) upload.mutate(file);
            event.target.value = "";
          }}
        />
        <Button size="sm" variant="outline" disabled={upload.isPending || folder === null} onClick={() => input.current?.click()}>
          <Upload className="h-4 w-4" aria-hidden />
          {upload.isPending ? t("patientProfile.files.uploading", "Yuklanmoqda…") : t("patientProfile.files.upload", "Fayl yuklash")}
        </Button>
      </div>
      {files.isError ? (
        <p className="text-sm text-red-600">{files.error.message}</p>
      ) : (files.data ?? []).length === 0 ? (
        <p className="text-sm text-muted-foreground">{t("patientProfile.files.empty", "Fayl yo'q")}</p>
      ) : (
        <ul className="flex flex-col divide-y divide-border">
          {(files.data ?? []).map((file) => (
            <li key={file.path} className="flex items-center gap-2 py-2 text-sm" data-testid="patient-file">
              <FileText className="h-4 w-4 text-muted-foreground" aria-hidden />
              <span className="min-w-0 flex-1 truncate">{file.name}</span>
              <span className="text-xs text-muted-foreground">{yearMonthDayText(file.createdAt)}</span>
              <Button size="sm" variant="ghost" onClick={() => open(file.path)}>{t("patientProfile.files.open", "Ochish")}</Button>
              <Button size="sm" variant="ghost" aria-label={t("patientProfile.fileActions.download", "Yuklab olish")} title={t("patientProfile.fileActions.download", "Yuklab olish")} onClick={() => download(file)}>
                <Download className="h-4 w-4" aria-hidden />
              </Button>
              <Button
                size="sm"
                variant="ghost"
                aria-label={t("patientProfile.fileActions.delete", "O'chirish")}
                title={t("patientProfile.fileActions.delete", "O'chirish")}
                disabled={remove.isPending}
                onClick={() => setRemoving(file)}
              >
                <Trash2 className="h-4 w-4" aria-hidden />
              </Button>
            </li>
          ))}
        </ul>
      )}
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => {
          if (!open) setRemoving(null);
        }}
        title={t("patientProfile.fileActions.delete", "O'chirish")}
        message={t("patientProfile.fileActions.deleteAsk", "«{{name}}» faylini o'chirishni tasdiqlaysizmi?", { name: removing?.name ?? "" })}
        confirmLabel={t("patientProfile.fileActions.delete", "O'chirish")}
        cancelLabel={t("patientProfile.fileActions.cancel", "Bekor")}
        onConfirm={() => {
          if (removing) remove.mutate(removing);
          setRemoving(null);
        }}
      />
    </Card>
  );
}
