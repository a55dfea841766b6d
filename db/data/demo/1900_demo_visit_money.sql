-- The demo visit kind has the services and materials tab and the bills: a service can be added to a
-- visit and billed.
UPDATE dbo.cfg_HH_DOC_CODES SET H_USLUG = 1, H_BILLS = 1
WHERE HH_DOC_CODE = N'QV' AND (ISNULL(H_USLUG, 0) = 0 OR ISNULL(H_BILLS, 0) = 0);
GO
