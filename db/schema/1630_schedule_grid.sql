-- What the day grid of the schedule reads besides the records and the working time of all clinics: the
-- notes of a day (mkrtu_notes; note times keep their milliseconds, so that the end of a note day,
-- 23:59:56.999, is not rounded into the next second). Guarded: another area may define it first.
IF OBJECT_ID(N'dbo.mkrtu_notes') IS NULL
    CREATE TABLE dbo.mkrtu_notes (
        idnote uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NOT NULL,
        IDDoctor int NOT NULL,
        dt datetime2(3) NOT NULL,
        txt nvarchar(max) NULL
    )
GO
