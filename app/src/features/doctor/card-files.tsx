import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { PATIENT_FILES_BUCKET, type PatientFile } from "@tulpor/api-client";
import { Button, ConfirmDialog, Dialog } from "@tulpor/ui-web";
import { FileText, Image as ImageIcon, Upload, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { messageOr } from "../../lib/error-text";
import { uploadFile } from "../../lib/storage";
import { yearMonthDayText } from "../../lib/uz-moment";
import { useAuth } from "../../providers/auth-context";
import { PATIENT_FILE_MAX_BYTES } from "../patient-profile/patient-files-card";
import { DOCTOR_KEYS } from "./doctor-keys";
import { imageObjectUrl, openInNewTab } from "./file-preview";
import { fileKindOf, isImageOrPdf, patientFilesFolder } from "./patient-file-kind";

function useKindLabel() {
  const { t } = useTranslation();
  return (kind: string): string => {
    switch (kind) {
      case "xray":
        return t("doctor.files.kind.xray", "Rentgen");
      case "mri":
        return t("doctor.files.kind.mri", "MRT");
      case "ct":
        return t("doctor.files.kind.ct", "KT");
      case "ultrasound":
        return t("doctor.files.kind.ultrasound", "UTT");
      case "lab":
        return t("doctor.files.kind.lab", "Lab natija");
      case "prescription":
        return t("doctor.files.kind.prescription", "Retsept");
      case "photo":
        return t("doctor.files.kind.photo", "Rasm");
      case "document":
        return t("doctor.files.kind.document", "Hujjat");
      case "other":
        return t("doctor.files.kind.other", "Boshqa");
      default:
        return kind;
    }
  };
}

/** A picture shown in the page from the private bucket. */
function ImagePreview({ file, onClose }: { file: PatientFile | null; onClose: () => void }) {
  const { t } = useTranslation();
  const [url, setUrl] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (!file) return;
    let made: string | null = null;
    let gone = false;
    imageObjectUrl(file.bucket, file.storage_path).then(
      (objectUrl) => {
        if (gone) URL.revokeObjectURL(objectUrl);
        else {
          made = objectUrl;
          setUrl(objectUrl);
        }
      },
      (failure: unknown) => !gone && setError(messageOr(failure, t("doctor.files.openFailed", "Faylni ochib bo'lmadi"))),
    );
    return () => {
      gone = true;
      if (made) URL.revokeObjectURL(made);
      setUrl(null);
      setError(null);
    };
  }, [file, t]);
  return (
    <Dialog open={file !== null} onOpenChange={(open) => !open && onClose()} title={file?.title ?? ""} widthClass="max-w-3xl">
      {error !== null ? (
        <p className="text-sm text-red-600">{error}</p>
      ) : url === null ? (
        <p className="text-sm text-muted-foreground">{t("doctor.loading", "Yuklanmoqda…")}</p>
      ) : (
        <img src={url} alt={file?.title ?? ""} className="max-h-[70vh] w-full object-contain" data-testid="file-preview-image" />
      )}
    </Dialog>
  );
}

/**
 * "Fayllar": the patient's files, read only while the tab is open. An upload goes privately to
 * the storage service first and is then recorded; files open through short-lived links.
 */
export function CardFiles({ patientId }: { patientId: string }) {
  const { t } = useTranslation();
  const kindLabel = useKindLabel();
  const { clinicId } = useAuth();
  const queryClient = useQueryClient();
  const input = useRef<HTMLInputElement>(null);
  const [preview, setPreview] = useState<PatientFile | null>(null);
  const [removing, setRemoving] = useState<PatientFile | null>(null);
  const files = useQuery({ queryKey: DOCTOR_KEYS.files(patientId), queryFn: () => api.doctor.listFiles(patientId) });
  const fail = (error: unknown) => toast.error(t("doctor.files.failed", "Xatolik: {{message}}", { message: messageOr(error, t("app.errorFallback", "Xatolik yuz berdi")) }));
  const refresh = () => void queryClient.invalidateQueries({ queryKey: DOCTOR_KEYS.files(patientId) });

  const upload = useMutation({
    mutationFn: async (file: File) => {
      if (!clinicId) throw new Error(t("doctor.files.noClinic", "Klinika aniqlanmadi"));
      if (!isImageOrPdf(file.type)) throw new Error(t("doctor.files.onlyImageOrPdf", "Faqat rasm yoki PDF fayl"));
      if (file.size > PATIENT_FILE_MAX_BYTES) throw new Error(t("doctor.files.tooLarge", "Fayl juda katta (10 MB dan oshmasin)"));
      const path = await uploadFile(PATIENT_FILES_BUCKET, patientFilesFolder(clinicId, patientId), file);
      return api.doctor.addFile({
        patient_id: patientId,
        kind: fileKindOf(file.name, file.type),
        title: file.name.slice(0, 200),
        storage_path: path,
        mime_type: file.type === "" ? null : file.type,
        size_bytes: file.size,
      });
    },
    onSuccess: () => toast.success(t("doctor.files.uploaded", "Fayl yuklandi")),
    onError: fail,
    onSettled: refresh,
  });
  const remove = useMutation({
    mutationFn: (id: string) => api.doctor.deleteFile(id),
    onSuccess: () => toast.success(t("doctor.files.deleted", "Fayl o‘chirildi")),
    onError: fail,
    onSettled: refresh,
  });

  const open = (file: PatientFile) => {
    if (file.mime_type?.startsWith("image/")) setPreview(file);
    else openInNewTab(file.bucket, file.storage_path, fail);
  };

  return (
    <div className="flex flex-col gap-3" data-testid="card-files">
      <input
        ref={input}
        type="file"
        accept="image/*,application/pdf"
        className="hidden"
        data-testid="card-file-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          if (file) upload.mutate(file);
          event.target.value = "";
        }}
      />
      <Button size="sm" variant="outline" disabled={upload.isPending || clinicId === null} onClick={() => input.current?.click()}>
        <Upload className="h-4 w-4" aria-hidden />
        {upload.isPending ? t("doctor.files.uploading", "Yuklanmoqda…") : t("doctor.files.upload", "+ Fayl yuklash (rasm/PDF)")}
      </Button>
      {files.isError ? (
        <p className="text-sm text-red-600">{files.error.message}</p>
      ) : files.data === undefined ? (
        <p className="text-sm text-muted-foreground">{t("doctor.loading", "Yuklanmoqda…")}</p>
      ) : files.data.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t("doctor.files.empty", "Fayl yo'q")}</p>
      ) : (
        <ul className="flex flex-col divide-y divide-border">
          {files.data.map((file) => (
            <li key={file.id} className="flex items-center gap-2 py-2 text-sm" data-testid="card-file">
              {file.mime_type?.startsWith("image/") ? <ImageIcon className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden /> : <FileText className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden />}
              <button type="button" className="min-w-0 flex-1 truncate text-left text-primary hover:underline" onClick={() => open(file)}>
                {file.title}
              </button>
              <span className="shrink-0 rounded bg-muted px-1.5 text-xs">{kindLabel(file.kind)}</span>
              <span className="shrink-0 text-xs text-muted-foreground">{yearMonthDayText(file.created_at)}</span>
              <button
                type="button"
                className="shrink-0 rounded p-1 hover:bg-muted"
                aria-label={t("doctor.files.delete", "{{title}} — o‘chirish", { title: file.title })}
                disabled={remove.isPending}
                onClick={() => setRemoving(file)}
              >
                <X className="h-4 w-4" aria-hidden />
              </button>
            </li>
          ))}
        </ul>
      )}
      <ImagePreview file={preview} onClose={() => setPreview(null)} />
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(next) => !next && setRemoving(null)}
        title={t("doctor.files.deleteTitle", "Faylni o‘chirish")}
        message={t("doctor.files.deleteQuestion", "«{{title}}» o‘chirilsinmi?", { title: removing?.title ?? "" })}
        confirmLabel={t("doctor.files.deleteConfirm", "O‘chirish")}
        cancelLabel={t("doctor.files.deleteCancel", "Bekor qilish")}
        onConfirm={() => removing && remove.mutate(removing.id)}
      />
    </div>
  );
}
