-- Directions of documents that later documents fulfil (kiosk directions): the document that opened the
-- direction (docum_Code, gl_docum_code_open), the document that can close it (gl_docum_code_close), the
-- subject, the initiating doctor and the author, a comment, and the closing (dt_close, close_doctor).
IF OBJECT_ID(N'dbo.repl_kiosk_directions') IS NULL
    CREATE TABLE dbo.repl_kiosk_directions (
        id_direct uniqueidentifier NOT NULL PRIMARY KEY,
        idglobal_clinic uniqueidentifier NULL,
        gl_docum_code_open uniqueidentifier NULL,
        docum_Code nvarchar(50) NULL,
        gl_docum_code_close uniqueidentifier NULL,
        dt_naprav datetime NULL,
        name_kind_naprav nvarchar(200) NULL,
        open_doctor int NULL,
        open_operator int NULL,
        txt_comments nvarchar(500) NULL,
        dt_close datetime NULL,
        close_doctor int NULL
    )
GO
